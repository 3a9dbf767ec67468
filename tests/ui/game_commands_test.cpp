// The game commands through the running program: the new-game dialog (answered by the
// script) starts a game or refuses its settings, a game needing the missing engine does
// not start, and resigning from the game menu ends the game.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenuBar>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "app/new_game_dialog.h"
#include "shell/command_ids.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/net/net_link.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kifu_tree.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

class GameCommands : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        save_at_game_end = 0;
    }
    bool said(const std::string& text) const {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
};

TEST_F(GameCommands, NewGameBetweenTwoPeopleThenResign) {
    player_type = {0, 0};
    teai = 3;  // the dialog opens on the last handicap, rook (飛車落ち)
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(teai, 3);
    EXPECT_EQ(teban, gote);          // the handicap giver moves first
    EXPECT_EQ(ply_board[0][82], 0);  // 上手 gives up the rook
    EXPECT_EQ(cur_move_no, 0);
    app::run_command(cmd::resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    ASSERT_NE(kifu_current->child, nullptr);
    EXPECT_EQ(kifu_current->child->to, kifu_resign);
}

TEST_F(GameCommands, RefusedSettingsAndMissingEngine) {
    // No main time and no byo-yomi for the human cannot be set: no game.
    player_type = {0, 0};
    time_control.human_main_time = 0;
    time_control.human_byoyomi = 0;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_TRUE(said("人の持ち時間０、切れ負けの設定にはできません。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    // Against the computer the game is refused while there is no engine.
    time_control = {};
    player_type = {0, 1};
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_TRUE(
        said("「コンピュータの思考」は、まだ組み込まれていません。対局者を人にして下さい。"));
}

TEST_F(GameCommands, TheRunningClockCallsTheByoyomiSecondsAndCount) {
    // Two people with the clock and no main time: byo-yomi of 30 seconds from the first move.
    player_type = {0, 0};
    time_control = {0, 30, 1};
    backend.clear();
    continue_game();
    for (int second = 1; second <= 30; ++second) {
        backend.advance_ms(1000);
        backend.fire_timer(game_timer_id);
    }
    std::vector<std::string> heard;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::sound)
            heard.push_back(std::filesystem::path(e.text).stem().string());
    // The start, the tens of seconds, the count of the last ten, then the loss on time.
    const std::vector<std::string> expected{"KOREYORI", "B1TE30", "C10SEC", "C20SEC", "C1",
                                            "C2",       "C3",     "C4",     "C5",     "C6",
                                            "C7",       "C8",     "C9",     "C10",    "KIRE"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(app_mode, shell_mode::normal);
    time_control = {};
}

TEST_F(GameCommands, NewGameDialogSetsTheSerialLineAndARemoteStartCanBeCancelled) {
    serial_settings = {};
    serial_settings.protocol = 1;  // set only in the settings file
    app::CPlayerChangeDlg dialog(nullptr, QStringLiteral("新規対局"), 0, true);
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QWidget* page = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("通信")) page = tabs->widget(i);
    ASSERT_NE(page, nullptr);
    const auto combos = page->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 6);
    EXPECT_EQ(combos[5]->currentText(), QStringLiteral("森田形式"));
    combos[0]->setCurrentIndex(3);  // COM4
    combos[1]->setCurrentIndex(4);  // 9600
    combos[3]->setCurrentIndex(2);  // even parity
    dialog.Store();
    EXPECT_EQ(serial_settings.port, 3);
    EXPECT_EQ(serial_settings.speed, 4);
    EXPECT_EQ(serial_settings.parity, 2);
    EXPECT_EQ(serial_settings.protocol, 1);
    combos[5]->setCurrentIndex(0);
    dialog.Store();
    EXPECT_EQ(serial_settings.protocol, 2);

    // A TCP/IP game whose address dialog is cancelled does not start, and leaves the
    // program usable.
    player_type = {0, 3};
    backend.script_dialogs({1, 2});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(net_link_up, 0);
    EXPECT_EQ(backend.last_status(), "対局を中止します。");
    EXPECT_TRUE(application->frame()->menuBar()->actions()[0]->isEnabled());
}

}  // namespace
}  // namespace quendo::test
