// The game commands through the running program: the new-game dialog (answered by the
// script) starts a game or refuses its settings, a game needing the missing engine does
// not start, and resigning from the game menu ends the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/board_edit_ops.h"
#include "app/replay_dialog.h"
#include "platform/command_ids.h"
#include "platform/window_title.h"
#include "play/apply_move.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/replay.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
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
    EXPECT_EQ(app_mode, 0);
    EXPECT_EQ(teai, 3);
    EXPECT_EQ(teban, gote);          // the handicap giver moves first
    EXPECT_EQ(ply_board[0][82], 0);  // 上手 gives up the rook
    EXPECT_EQ(cur_move_no, 0);
    app::run_command(cmd::resign);
    EXPECT_EQ(app_mode, 4);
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
    EXPECT_EQ(app_mode, 4);
    // Against the computer the game is refused while there is no engine.
    time_control = {};
    player_type = {0, 1};
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, 4);
    EXPECT_TRUE(
        said("「コンピュータの思考」は、まだ組み込まれていません。対局者を人にして下さい。"));
}

TEST_F(GameCommands, ReplayAndBoardEditingAreLeftFirst) {
    player_type = {0, 0};
    board_edit_on = 0;
    auto enter_replay = [this] {
        app_mode = 5;
        app::open_replay_dialog(application->frame());
    };
    // A run in progress refuses the close: nothing starts.
    enter_replay();
    replay_running = 1;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app_mode, 5);
    EXPECT_NE(app::replay_dialog(), nullptr);
    replay_running = 0;
    // Otherwise the replay closes and the game starts.
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, 0);
    app::run_command(cmd::interrupt);
    ASSERT_EQ(app_mode, 4);
    kifu_clear_modified();

    enter_replay();
    app::run_command(cmd::board_edit);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, 2);
    // Resuming from board editing ends the editing first (the file chooser is cancelled).
    app::run_command(cmd::resume_game);
    EXPECT_EQ(app_mode, 4);
    EXPECT_EQ(board_edit_on, 0);

    enter_replay();
    app::run_command(cmd::resume_game);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, 4);
}

TEST_F(GameCommands, NewGameTitleNamesTheNewRecord) {
    player_type = {0, 0};
    record_name = "前局";
    record_file_name = "前局.kif";
    update_frame_title();
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    ASSERT_EQ(app_mode, 0);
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
    ASSERT_EQ(app_mode, 4);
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
    EXPECT_EQ(app_mode, 0);
    save_at_game_end = 0;
    app::run_command(cmd::interrupt);
}

TEST_F(GameCommands, TakeBackStopsTheSearchOrBeginsThePersonsTurn) {
    player_type = {0, 0};
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    ASSERT_EQ(app_mode, 0);
    game_move = {77, 76};
    play_human_move();
    ASSERT_EQ(cur_move_no, 1);
    game_clock.human_turn_start = -1;
    app::run_command(cmd::take_back);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(app_mode, 0);
    EXPECT_NE(game_clock.human_turn_start, -1);  // the person's turn began again
    // While the computer thinks the request stops its search as well.
    busy_state = 1;
    user_abort = 0;
    undo_request = 0;
    game_take_back_command();
    EXPECT_EQ(user_abort, 2);
    EXPECT_EQ(undo_request, 1);
    busy_state = 0;
    user_abort = 0;
    undo_request = 0;
    app::run_command(cmd::interrupt);
}

}  // namespace
}  // namespace quendo::test
