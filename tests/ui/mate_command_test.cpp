// The mate command from the menu: a mate problem is solved and its solution lands in the
// record with the message of the result; the stop command, given while the solver runs,
// stops it; the alternative-mate check and the hint answer through the same menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <filesystem>

#include "app/commands.h"
#include "app/mate_commands.h"
#include "app/mate_dialogs.h"
#include "platform/qt/modal_dialog.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "program/shell_state.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/think.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "tsume/load_position.h"
#include "tsume/tsume_state.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

class MateCommand : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        app_mode = shell_mode::normal;
    }
    void TearDown() override {
        backend.set_pump_hook(nullptr, nullptr);
        user_abort = 0;
        ShellTest::TearDown();
    }
    void problem(const char* sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p));
        kifu_clear();
        load_ref_position(p);
        cur_move_no = 0;
        save_start_position();
        custom_start_flag = 1;
    }
    // The clip heard last before the last message box: the result's voice comes first.
    std::string voice_before_box() const {
        std::string voice;
        for (const auto& e : backend.events()) {
            if (e.type == platform::RecordedEvent::Type::sound)
                voice = std::filesystem::path(e.text).stem().string();
            else if (e.type == platform::RecordedEvent::Type::message_box && !voice.empty())
                return voice;
        }
        return "";
    }
};

TEST_F(MateCommand, SolutionLandsInTheRecord) {
    tsume_method = 0;
    problem("8k/9/8P/9/9/9/9/9/9 b G 1");
    ASSERT_TRUE(app::run_command(cmd::solve));
    const kifu_node* first = kifu_start_node()->child;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->to, 12);
    ASSERT_NE(first->child, nullptr);
    EXPECT_EQ(first->child->to, kifu_mated);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back().rfind("1手で詰みました(", 0), 0u)
        << backend.messages().back();
    EXPECT_EQ(voice_before_box(), "TUMI");
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(solve_state, solve_kind::idle);
    EXPECT_TRUE(app::command_ui(cmd::solve).enabled);
}

TEST_F(MateCommand, StopCommandWhileSolving) {
    tsume_method = 0;
    problem("1k7/9/2l6/9/9/9/9/9/1G7 b RBSN2P 1");
    // The user presses the stop button while the window is pumped during the solve.
    backend.set_pump_hook([](void*) { app::run_command(cmd::stop_solving); }, nullptr);
    ASSERT_TRUE(app::run_command(cmd::solve));
    bool stopped = false;
    for (const platform::RecordedEvent& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::status_text && e.text == "中断されました。")
            stopped = true;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(solve_state, solve_kind::idle);
}

TEST_F(MateCommand, ProvenNoMate) {
    problem("8k/9/9/9/9/9/9/9/9 b P 1");
    ASSERT_TRUE(app::run_command(cmd::solve));
    EXPECT_EQ(backend.messages().back(), "不詰です。0:00");
    // The solver's name and version stand apart from the result.
    EXPECT_EQ(kifu_start_node()->comment, "Quendo V7.00 不詰 0:00\n");
    EXPECT_EQ(voice_before_box(), "FUZUMI");
    // Against one's own king the opponent attacks; it has nothing to check with.
    problem("8k/9/8P/9/9/9/9/9/4K4 b G 1");
    ASSERT_TRUE(app::run_command(cmd::own_mate));
    EXPECT_EQ(backend.messages().back(), "不詰です。0:00");
    EXPECT_TRUE(kifu_start_node()->comment.empty()) << "only the side to move's result is noted";
}

TEST_F(MateCommand, AlternativeMateCheckFromTheMenu) {
    problem("8k/9/6N1P/9/9/9/9/9/9 b 2G 1");
    refresh_cur_pointers();
    count_hands();
    const int slot = hand_slot(side_index(sente), kind_gold);
    ASSERT_EQ(kifu_add_move(0, slot, 12, 0), 0);
    make_move(move_word(slot, 12));
    teban ^= 0x80;
    ++cur_move_no;
    ASSERT_EQ(kifu_add_move(0, 0, kifu_mated, 0), 0);
    kifu_modosu_to(0);
    ASSERT_TRUE(app::run_command(cmd::yozume));
    EXPECT_EQ(backend.messages().back(),
              "余詰：1、非限定：0、手順前後：0、迂回：0　検出しました。\n");
    EXPECT_NE(kifu_start_node()->child->sibling, nullptr);
}

// The alternative-mate dialog: the even addition runs 0..30 in steps of 2, the odd limit
// 1..1599.
// 詰将棋の連続実行's folder box, as the menu command shows it, is wide enough for a usual
// path: it shows the whole path, not only its end.
TEST_F(MateCommand, BatchDialogShowsAUsualFolderWhole) {
    const QString path = QStringLiteral("/home/someone/Documents/Quendo/詰将棋/三手詰");
    bool shown = false;
    platform::scripted_dialog_filler = [&](QDialog& dialog, const std::string& name) {
        ASSERT_EQ(name, "詰将棋の連続実行");
        dialog.show();
        QApplication::processEvents();
        QComboBox* folder = dialog.findChildren<QComboBox*>().value(0);
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->isEditable());
        folder->setEditText(path);
        const QLineEdit* edit = folder->lineEdit();
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(path) + 8) << edit->width();
        shown = true;
    };
    backend.script_dialogs({2});  // then cancelled
    app::run_command(cmd::tsume_batch);
    platform::scripted_dialog_filler = nullptr;
    EXPECT_TRUE(shown);
}

TEST_F(MateCommand, AlternativeMateDialogRanges) {
    app::YozumeSettings s;
    s.n_relative = 40;
    app::CYozumeDlg dialog(nullptr, s, false);
    const auto spins = dialog.findChildren<QSpinBox*>();
    ASSERT_GE(spins.size(), 2);
    EXPECT_EQ(spins[0]->minimum(), 0);
    EXPECT_EQ(spins[0]->maximum(), 30);
    EXPECT_EQ(spins[0]->singleStep(), 2);
    EXPECT_EQ(spins[0]->value(), 30) << "a stored addition beyond the range is clamped";
    EXPECT_EQ(spins[1]->minimum(), 1);
    EXPECT_EQ(spins[1]->maximum(), 1599);
}

// The hint command through the menu: the best move with its time in the status bar, and no
// engine table left behind outside a game.
TEST_F(MateCommand, HintShowsTheBestMoveAndKeepsNoTables) {
    think_main_hook = [](int, int, move_pair& m) {
        m = {77, 76};
        return 1;
    };
    voice_off = 1;
    ASSERT_TRUE(app::run_command(cmd::hint));
    think_main_hook = nullptr;
    bool shown = false;
    for (const platform::RecordedEvent& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::status_text &&
            e.text.find("が最善です。（思考時間 ") != std::string::npos)
            shown = true;
    EXPECT_TRUE(shown);
    EXPECT_EQ(tt, nullptr);
    EXPECT_EQ(cur_move_no, 0);
}

}  // namespace
}  // namespace quendo::test
