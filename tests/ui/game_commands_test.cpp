// The game commands through the running program: the new-game dialog (answered by the
// script) starts a game or refuses its settings, a game needing the missing engine does
// not start, and resigning from the game menu ends the game.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "app/dialogs.h"
#include "app/new_game_dialog.h"
#include "app/replay_dialog.h"
#include "platform/qt/modal_dialog.h"
#include "play/apply_move.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/net/net_link.h"
#include "play/replay.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "record/record_info.h"
#include "search/engine_flags.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "settings/ui/settings_sheets.h"
#include "shell/board_edit_ops.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"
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

TEST_F(GameCommands, ContinueWithShiftKeepsThePlayersWithoutTheDialog) {
    player_type = {0, 0};
    player_names = {"後手氏", "先手氏"};
    backend.clear();
    ASSERT_TRUE(app::RunContinueGame(nullptr, true));
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_TRUE(backend.dialogs().empty());
    EXPECT_EQ(player_names[1], "先手氏");
    app::run_command(cmd::interrupt);
    // Without Shift the players dialog comes first.
    backend.clear();
    backend.script_dialogs({2});
    EXPECT_FALSE(app::RunContinueGame(nullptr, false));
    EXPECT_EQ(backend.dialogs(), std::vector<std::string>{"継続対局"});
    EXPECT_EQ(app_mode, shell_mode::normal);
}

// Between two people the step commands follow the record as game moves: the record is
// kept, the clock goes on for the side now to move.
TEST_F(GameCommands, SteppingInAGameBetweenPeopleFollowsTheRecord) {
    player_type = {0, 0};
    time_control = {0, 30, 1};
    for (auto [from, to] : {std::pair{77, 76}, {33, 34}, {27, 26}})
        ASSERT_EQ(play_board_move(from, to), 0);
    kifu_go_to_start();
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    ASSERT_TRUE(app::command_ui(cmd::replay_forward).enabled);
    app::run_command(cmd::replay_forward);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(ply_board[0][76], 0x81);
    EXPECT_EQ(teban, gote);
    EXPECT_TRUE(game_clock.clock_running);
    app::run_command(cmd::replay_forward);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(kifu_length(), 3);  // followed, not recorded a second time
    EXPECT_EQ(kifu_node_at(1)->sibling, nullptr);
    app::run_command(cmd::replay_back);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(kifu_length(), 3);  // stepping back keeps the record
    EXPECT_EQ(teban, gote);
    EXPECT_TRUE(game_clock.clock_running);
    // A computer on either side: the steps are not offered.
    player_type = {0, 1};
    EXPECT_FALSE(app::command_ui(cmd::replay_forward).enabled);
    player_type = {0, 0};
    app::run_command(cmd::interrupt);
}

TEST_F(GameCommands, RefusedSettingsAndAGameAgainstTheComputer) {
    // No main time and no byo-yomi for the human cannot be set: no game.
    player_type = {0, 0};
    time_control.human_main_time = 0;
    time_control.human_byoyomi = 0;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_TRUE(said("人の持ち時間０、切れ負けの設定にはできません。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    // Against the computer the game starts with the person to move and the engine's tables
    // taken; interrupting it gives them back.
    time_control = {};
    player_type = {0, 1};
    book_choice = {0, 0};
    teai = 0;  // an even game: an earlier test may have left a handicap
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(teban, sente);
    EXPECT_NE(tt, nullptr);
    app::run_command(cmd::interrupt);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(tt, nullptr);
}

// 新規対局's 対局 page as a person fills it before OK: the time page's labels
// and lists, the byo-yomi and the limit per move enabled only under a main time, and a limit
// of 3 seconds per move kept as typed.
TEST_F(GameCommands, NewGameTimePageAsAPersonFillsIt) {
    player_type = {0, 1};
    book_choice = {0, 0};
    time_control = {};  // the person's time unlimited
    com_main_time = 0;
    think_seconds = 30;
    bool filled = false;
    platform::scripted_dialog_filler = [&](QDialog& shown, const std::string& name) {
        ASSERT_EQ(name, "新規対局");
        auto* dialog = qobject_cast<app::CPlayerChangeDlg*>(&shown);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->Tabs()->tabText(app::CPlayerChangeDlg::kTimeTab), "対局");
        app::CTimePage* page = dialog->TimePage();
        ASSERT_EQ(dialog->Tabs()->widget(app::CPlayerChangeDlg::kTimeTab), page);
        dialog->Tabs()->setCurrentIndex(app::CPlayerChangeDlg::kTimeTab);

        QStringList labels;
        for (QLabel* l : page->findChildren<QLabel*>()) labels << l->text();
        for (const char* label : {"ｺﾝﾋﾟｭｰﾀの持ち時間：", "ｺﾝﾋﾟｭｰﾀの時間制限：", "秒/1手（任意）",
                                  "人の持ち時間：", "人の秒読み："})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
        QStringList boxes;
        for (QCheckBox* b : page->findChildren<QCheckBox*>()) boxes << b->text();
        EXPECT_EQ(boxes, (QStringList{"自由ルール(人対人のみ)(&R)", "王手を警告する(&O)",
                                      "人の詰みを検出する(&T)", "人対人で持ち時間を使う(&H)"}));
        const auto items = [](QComboBox* box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
            return out;
        };
        EXPECT_EQ(items(page->com_time),
                  (QStringList{" 0分 (すぐ時間制限)", "10分", "20分", "30分", "60分", "無制限"}));
        EXPECT_EQ(items(page->human_time).first(), " 0分(すぐ秒読み)");
        EXPECT_EQ(items(page->byoyomi),
                  (QStringList{"０秒(切れ負け)", "５秒", "10秒", "20秒", "30秒", "60秒"}));
        EXPECT_EQ(items(page->think_limit),
                  (QStringList{"0  (切れ負け)", "10", "20", "30", "60", "180"}));
        EXPECT_TRUE(page->think_limit->isEditable());
        EXPECT_EQ(page->think_limit->currentText(), "30");

        // The byo-yomi follows the person's main time, the limit per move the computer's.
        EXPECT_EQ(page->human_time->currentText(), "無制限");
        EXPECT_FALSE(page->byoyomi->isEnabled());
        page->human_time->setCurrentIndex(1);
        EXPECT_TRUE(page->byoyomi->isEnabled());
        page->com_time->setCurrentIndex(5);
        EXPECT_FALSE(page->think_limit->isEnabled());
        page->com_time->setCurrentIndex(0);
        EXPECT_TRUE(page->think_limit->isEnabled());

        page->think_limit->setEditText("3");
        filled = true;
    };
    backend.script_dialogs({1});  // then OK
    app::run_command(cmd::new_game);
    platform::scripted_dialog_filler = nullptr;
    ASSERT_TRUE(filled);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(think_seconds, 5);
    EXPECT_EQ(time_control.human_main_time, 10);
    EXPECT_EQ(com_main_time, 0);
    EXPECT_TRUE(said("コンピュータの時間制限を最低の５秒にします。"));
    app::run_command(cmd::interrupt);
    time_control = {};
}

// The think page as F3's sheet and the new game show it: 定跡 and 思考 stand under 乱数の使用
// (they switch the randomness, not the book), 学習の使用 and 初期化 under 学習, and a box
// unticked there still reaches its setting.
TEST_F(GameCommands, ThinkPageBoxesStandUnderTheirGroups) {
    const auto boxes_in = [](app::CThinkPag* page, const QString& title) {
        QStringList texts;
        for (QGroupBox* g : page->findChildren<QGroupBox*>())
            if (g->title() == title)
                for (QAbstractButton* b : g->findChildren<QAbstractButton*>()) texts << b->text();
        return texts;
    };
    const auto check = [&](app::CThinkPag* page) {
        EXPECT_EQ(boxes_in(page, "乱数の使用"), (QStringList{"定跡(&J)", "思考(&T)"}));
        EXPECT_EQ(boxes_in(page, "学習"), (QStringList{"学習の使用(&L)", "初期化(&I)"}));
        QStringList labels;
        for (QLabel* l : page->findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains("定跡最大登録"));
        EXPECT_TRUE(labels.contains("手"));
        for (QCheckBox* b : page->findChildren<QCheckBox*>())
            if (b->text() == "定跡(&J)") b->setChecked(false);
    };
    player_type = {0, 0};
    randomness = 3;
    int shown = 0;
    platform::scripted_dialog_filler = [&](QDialog& dialog, const std::string& name) {
        ++shown;
        if (name == "思考・対局設定") {
            auto* sheet = dynamic_cast<app::CThinkSheet*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            check(sheet->think_page);
        } else {
            ASSERT_EQ(name, "新規対局");
            auto* new_game = qobject_cast<app::CPlayerChangeDlg*>(&dialog);
            ASSERT_NE(new_game, nullptr);
            check(new_game->ThinkPage());
        }
    };
    backend.script_dialogs({1});
    app::run_command(cmd::think_settings);
    EXPECT_EQ(randomness, 2);
    randomness = 3;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    platform::scripted_dialog_filler = nullptr;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(randomness, 2);
    app::run_command(cmd::interrupt);
    randomness = 3;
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

// The texts of a new game's information pages go on top of their histories (a field whose
// history is switched off keeps none; the start date only between people) and the next
// new-game dialog offers them, also once the histories are read back from their files.
TEST_F(GameCommands, NewGameInfoTextsAreOfferedByTheNextDialog) {
    user_key_labels[0] = "解説";
    info_history_flags[info_history_basho] = 0;
    auto offers = [](app::CInfoFieldsPage* page, std::size_t row, const char* text) {
        return page->Field(row)->findText(QString::fromUtf8(text)) >= 0;
    };
    player_type = {0, 1};
    {
        app::CPlayerChangeDlg dialog(nullptr, QStringLiteral("新規対局"), 0, true);
        app::CkifuInfoPage* page = dialog.KifuInfoPage();
        ASSERT_NE(page, nullptr);
        page->Field(1)->setEditText(QStringLiteral("第1局"));
        page->Field(2)->setEditText(QStringLiteral("竜王戦"));
        page->Field(3)->setEditText(QStringLiteral("矢倉"));
        page->Field(5)->setEditText(QStringLiteral("東京"));
        dialog.UserInfoPage()->Field(7)->setEditText(QStringLiteral("山田"));
        dialog.Store();
    }
    EXPECT_EQ(kifu_header[hdr_kisen], "竜王戦");
    EXPECT_EQ(kifu_header[hdr_place], "東京");
    EXPECT_EQ(info_histories[info_history_kaishi]->GetCount(), 0);

    info_histories.clear();  // read back from the files
    player_type = {0, 0};
    {
        app::CPlayerChangeDlg dialog(nullptr, QStringLiteral("新規対局"), 0, true);
        app::CkifuInfoPage* page = dialog.KifuInfoPage();
        EXPECT_TRUE(offers(page, 1, "第1局"));
        EXPECT_TRUE(offers(page, 2, "竜王戦"));
        EXPECT_TRUE(offers(page, 3, "矢倉"));
        EXPECT_FALSE(offers(page, 5, "東京"));
        EXPECT_TRUE(offers(dialog.UserInfoPage(), 7, "山田"));
        dialog.Store();
    }
    ASSERT_EQ(info_histories[info_history_kaishi]->GetCount(), 1);
    EXPECT_EQ(info_histories[info_history_kaishi]->GetAt(0), kifu_header[hdr_start_time]);
    user_key_labels[0].clear();
    info_history_flags[info_history_basho] = 1;
}

TEST_F(GameCommands, ReplayAndBoardEditingAreLeftFirst) {
    player_type = {0, 0};
    board_edit_on = 0;
    auto enter_replay = [this] {
        app_mode = shell_mode::replay;
        app::open_replay_dialog(application->frame());
    };
    // A run in progress refuses the close: nothing starts.
    enter_replay();
    replay_running = 1;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, shell_mode::replay);
    EXPECT_NE(app::replay_dialog(), nullptr);
    replay_running = 0;
    // Otherwise the replay closes and the game starts.
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, shell_mode::game);
    app::run_command(cmd::interrupt);
    ASSERT_EQ(app_mode, shell_mode::normal);
    kifu_clear_modified();

    enter_replay();
    app::run_command(cmd::board_edit);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, shell_mode::editing);
    // Resuming from board editing ends the editing first (the file chooser is cancelled).
    app::run_command(cmd::resume_game);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(board_edit_on, 0);

    enter_replay();
    app::run_command(cmd::resume_game);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(GameCommands, NewGameTitleNamesTheNewRecord) {
    player_type = {0, 0};
    record_name = "前局";
    record_file_name = "前局.kif";
    update_frame_title();
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    ASSERT_EQ(app_mode, shell_mode::game);
    const std::string title = application->frame()->windowTitle().toStdString();
    EXPECT_EQ(title.find("前局"), std::string::npos) << title;
    EXPECT_NE(title.find("(新規棋譜)"), std::string::npos) << title;
    app::run_command(cmd::interrupt);
}

TEST_F(GameCommands, SaveQuestionAnsweredNoIsNotAskedAgain) {
    player_type = {0, 0};
    save_at_game_end = 1;
    save_confirm = 1;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    backend.clear();
    backend.script_answers({platform::Answer::no});
    app::run_command(cmd::resign);
    ASSERT_EQ(app_mode, shell_mode::normal);
    auto questions = [this] {
        int n = 0;
        for (const platform::RecordedEvent& e : backend.events())
            if (e.type == platform::RecordedEvent::Type::message_box) ++n;
        return n;
    };
    EXPECT_EQ(questions(), 1);
    // The next game starts without asking about the record that was declined.
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(app_mode, shell_mode::game);
    save_at_game_end = 0;
    app::run_command(cmd::interrupt);
}

TEST_F(GameCommands, TakeBackStopsTheSearchOrBeginsThePersonsTurn) {
    player_type = {0, 0};
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    ASSERT_EQ(app_mode, shell_mode::game);
    game_move = {77, 76};
    play_human_move();
    ASSERT_EQ(cur_move_no, 1);
    game_clock.human_turn_start = -1;
    app::run_command(cmd::take_back);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_NE(game_clock.human_turn_start, -1);  // the person's turn began again
    // While the computer thinks the request stops its search as well.
    busy_state = busy_kind::searching;
    user_abort = 0;
    undo_request = 0;
    game_take_back_command();
    EXPECT_EQ(user_abort, 2);
    EXPECT_EQ(undo_request, 1);
    busy_state = busy_kind::idle;
    user_abort = 0;
    undo_request = 0;
    app::run_command(cmd::interrupt);
}

}  // namespace
}  // namespace quendo::test
