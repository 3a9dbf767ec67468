// Games played through the turn code with the recording backend: two people, or a person
// against a scripted stand-in for the engine. Moves enter as the mouse code hands them over
// (a lifted piece and its target); the clock is driven by the backend's settable time.
#include <gtest/gtest.h>

#include "game_world.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "position/board_edit.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

using platform::Answer;

class GameFlow : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        reset_game_world();
        drag_state = 0;
        record_name.clear();
        record_file_path.clear();
        record_file_name.clear();
    }
    void TearDown() override {
        game_links = {};
        stop_clock();
        BackendFixture::TearDown();
    }
    // The human's move as the mouse code hands it over: a piece lifted, then dropped.
    static void move(int from, int to) {
        ASSERT_EQ(app_mode, shell_mode::game) << from << "-" << to;
        app_mode = shell_mode::game_piece_held;
        game_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        play_human_move();
    }
    // A stand-in engine: plays its list in order and resigns when the list is used up;
    // `during` runs while it "thinks" (as commands arrive through the message pump).
    void script_engine(std::vector<move_pair> moves, std::function<void()> during = {}) {
        engine_moves = std::move(moves);
        game_links.think = [this, during](int, move_pair& m) {
            if (during) during();
            m = next_engine < engine_moves.size() ? engine_moves[next_engine++]
                                                  : move_pair{1, kifu_resign};
        };
    }
    bool said(const std::string& text) const {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    static int result_code() {
        const kifu_node* n = kifu_current ? kifu_current->child : nullptr;
        return n && n->is_result() ? n->to : -1;
    }

    std::vector<move_pair> engine_moves;
    std::size_t next_engine = 0;
};

TEST_F(GameFlow, TwoPeopleToResignationWithHeaderAndSaveQuestion) {
    player_type = {0, 0};
    save_at_game_end = 1;
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(record_name, "(新規棋譜)");
    EXPECT_FALSE(kifu_header[hdr_start_time].empty());
    EXPECT_TRUE(kifu_header[hdr_time_limit].empty());  // two people without the clock
    move(77, 76);
    move(33, 34);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(teban, sente);
    backend.script_answers({Answer::no});
    game_result_command(kifu_resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_resign);
    EXPECT_EQ(kifu_current->child->from, 1);
    EXPECT_FALSE(kifu_header[hdr_end_time].empty());
    EXPECT_TRUE(said("棋譜を保存しますか？"));
    EXPECT_FALSE(backend.timer_running(game_timer_id));
}

// A game saved as CSA at its end, as the save question offers it: the file holds the whole
// game (names, moves, times, result, start and end dates), so the record is saved; a
// comment, which CSA readers skip, keeps the record unsaved.
TEST_F(GameFlow, GameSavedAsCsaAtItsEndIsSavedUnlessTheFileLeavesSomethingOut) {
    const std::string folder = make_temp_dir();
    record_folder = folder;
    save_at_game_end = 1;
    for (const bool commented : {false, true}) {
        SCOPED_TRACE(commented);
        reset_record_world();
        backend.clear();
        record_name.clear();
        player_type = {0, 0};
        continue_game();
        ASSERT_EQ(app_mode, shell_mode::game);
        backend.advance_ms(3'000);
        move(77, 76);
        if (commented) kifu_add_comment(1, "初手\n");
        backend.advance_ms(4'000);
        move(33, 34);
        const std::string path = folder + (commented ? "commented.csa" : "plain.csa");
        backend.script_answers({Answer::yes});
        backend.script_file_answers({{path, 7}});
        game_result_command(kifu_resign);
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_TRUE(said("棋譜を保存しますか？"));
        ASSERT_TRUE(files::exists(path));
        EXPECT_EQ(kifu_modified() != 0, commented);
    }
}

// A game played on from the book's line ends with its record still named "(定跡)": that is
// no file's name, so the named record's dialog is not run and no "(定跡).KIF" is written, even
// for a resumed game that would otherwise be written at once; Save as proposes a name.
TEST_F(GameFlow, GameOnTheBooksLineIsSavedUnderANameOfItsOwn) {
    const std::string folder = make_temp_dir();
    record_folder = folder;
    save_at_game_end = 1;
    resume_overwrite = 1;
    int named_dialogs = 0;
    game_view.save_game_record_dialog = [&] {
        ++named_dialogs;
        return -1;
    };
    for (int resumed : {0, 1}) {
        SCOPED_TRACE(resumed);
        reset_record_world();
        backend.clear();
        record_name = record_file_name = record_file_path = book_record_name;
        player_type = {0, 0};
        continue_game();
        ASSERT_EQ(app_mode, shell_mode::game);
        EXPECT_EQ(record_name, book_record_name);
        resumed_game = resumed;
        move(77, 76);
        backend.script_answers({Answer::yes});
        backend.script_files({""});  // Save as is offered, then cancelled
        game_result_command(kifu_resign);
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_EQ(named_dialogs, 0);
        EXPECT_TRUE(said("棋譜を保存しますか？"));
        EXPECT_FALSE(files::exists(folder + "(定跡).KIF"));
        const platform::FileDialogRequest request = backend.last_file_request();
        EXPECT_EQ(request.title, "棋譜・盤面・定跡ファイルの保存");
        EXPECT_EQ(request.file_name.find("定跡"), std::string::npos) << request.file_name;
    }
}

TEST_F(GameFlow, AComputerGameWithoutAnEngineDoesNotStart) {
    player_type = {0, 1};
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_TRUE(
        said("「コンピュータの思考」は、まだ組み込まれていません。対局者を人にして下さい。"));
    EXPECT_EQ(kifu_length(), 0);
}

TEST_F(GameFlow, ComputerResignsAndTheMessageNamesLoserOrWinner) {
    player_type = {0, 1};
    script_engine({{33, 34}});
    continue_game();
    move(77, 76);  // the computer answers 34
    EXPECT_EQ(ply_board[0][34], 0x01);
    EXPECT_EQ(app_mode, shell_mode::game);
    move(27, 26);  // the computer has no more moves: it resigns
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_TRUE(said("負けました。"));
    EXPECT_EQ(result_code(), kifu_resign);

    // Between two computers in a handicap game the winner is named: 上手 (gote) moves
    // first and resigns at once, so 下手 wins.
    backend.clear();
    player_type = {1, 1};
    next_engine = 0;
    script_engine({});
    start_new_game(2);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(teban, gote);
    EXPECT_TRUE(said("下手の勝ちです。"));
}

// The computer's turn greys the menus and shows the wait cursor while it thinks, and gives
// both back after its move, also when the think fails with an exception.
TEST_F(GameFlow, TheComputersTurnGivesTheWindowBackHoweverItEnds) {
    std::vector<std::string> view;
    game_view.menu_bar = [&](bool on) { view.push_back(on ? "menus on" : "menus off"); };
    game_view.wait_cursor = [&](bool on) { view.push_back(on ? "wait on" : "wait off"); };
    busy_kind while_thinking = busy_kind::idle;
    player_type = {0, 1};
    script_engine({{33, 34}}, [&] { while_thinking = busy_state; });
    continue_game();
    move(77, 76);
    EXPECT_EQ(while_thinking, busy_kind::searching);
    EXPECT_EQ(view, (std::vector<std::string>{"menus off", "wait on", "menus on", "wait off"}));
    EXPECT_EQ(busy_state, busy_kind::idle);

    view.clear();
    game_links.think = [](int, move_pair&) { throw std::runtime_error("engine failed"); };
    EXPECT_THROW(move(27, 26), std::runtime_error);
    EXPECT_EQ(view, (std::vector<std::string>{"menus off", "wait on", "menus on", "wait off"}));
    EXPECT_EQ(busy_state, busy_kind::idle);
}

TEST_F(GameFlow, MatedHumanIsToldAndResignsAgainstTheComputer) {
    // Gote's king in the corner; sente's gold goes to 12, guarded by the lance on 19.
    edit_clear_board();
    ply_board[0][11] = kind_king;
    ply_board[0][13] = sente | kind_gold;
    ply_board[0][19] = sente | kind_lance;
    ply_board[0][59] = sente | kind_king;
    hand_end[0] = first_hand_slot;
    ASSERT_GE(commit_edited_position(sente), 0);
    teban = sente;
    kifu_clear();
    kifu_current = kifu_start_node();
    cur_move_no = 0;
    player_type = {1, 0};
    script_engine({{13, 12}});
    continue_game();
    EXPECT_TRUE(said("詰みです。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(result_code(), kifu_resign);
}

TEST_F(GameFlow, FourthRepetitionEndsTheGameOnlyWithTheRuleCheck) {
    player_type = {0, 0};
    const int cycle[4][2] = {{28, 38}, {82, 72}, {38, 28}, {72, 82}};
    for (int check : {0, 1}) {
        SCOPED_TRACE(check);
        reset_record_world();
        rule_check = static_cast<std::uint8_t>(check);
        app_mode = shell_mode::normal;
        continue_game();
        for (int round = 0; round < 3 && app_mode == shell_mode::game; ++round)
            for (const auto& m : cycle)
                if (app_mode == shell_mode::game) move(m[0], m[1]);
        EXPECT_EQ(cur_move_no, 12);
        if (check) {
            EXPECT_EQ(app_mode, shell_mode::normal);
            EXPECT_EQ(result_code(), kifu_sennichite);
            EXPECT_TRUE(said("千日手です。"));
        } else {
            EXPECT_EQ(app_mode, shell_mode::game);  // the game goes on
            game_result_command(kifu_interrupt);
            EXPECT_EQ(result_code(), kifu_interrupt);
            EXPECT_EQ(backend.last_status(), "中断されました。");
        }
    }
}

TEST_F(GameFlow, TheComputersOwnRepetitionEndsTheGameWhateverTheRuleCheck) {
    rule_check = 0;
    player_type = {0, 1};
    script_engine({{82, 72}, {72, 82}, {82, 72}, {72, 82}, {82, 72}, {72, 82}});
    continue_game();
    for (int round = 0; round < 3 && app_mode == shell_mode::game; ++round) {
        move(28, 38);
        if (app_mode == shell_mode::game) move(38, 28);
    }
    EXPECT_EQ(cur_move_no, 12);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_sennichite);
}

TEST_F(GameFlow, ByoyomiIsAnnouncedThenTheClockTimesOut) {
    // Two people with the clock: 10 minutes, then 30 seconds a move.
    player_type = {0, 0};
    time_control = {10, 30, 1};
    continue_game();
    ASSERT_TRUE(backend.timer_running(game_timer_id));
    backend.advance_ms(595'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(game_clock.byoyomi_announced, 0);
    backend.advance_ms(5'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(backend.last_status(),
              "持時間（10分）が切れました。これより、１手30秒の秒読みに入ります。");
    backend.advance_ms(29'000);
    backend.fire_timer(game_timer_id);
    EXPECT_EQ(app_mode, shell_mode::game);  // 629 seconds: still within the first period
    backend.advance_ms(1'000);
    backend.fire_timer(game_timer_id);
    EXPECT_TRUE(said("時間が切れました。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_time_loss);
    EXPECT_EQ(cur_move_no, 0);
}

// A loss on time records the time up to the clock's stop: the seconds its message box
// stays open are not the player's (byo-yomi 5 seconds, the box read for 9).
TEST_F(GameFlow, ALossOnTimeRecordsTheTimeUpToTheClockNotWhileItsBoxIsOpen) {
    class SlowBox : public platform::RecordingBackend {
      public:
        std::int64_t open_ms = 0;
        Answer message_box(platform::MessageKind kind, platform::Buttons buttons,
                           const std::string& text, const std::string& caption) override {
            advance_ms(open_ms);
            return RecordingBackend::message_box(kind, buttons, text, caption);
        }
    } slow;
    platform::set_backend(&slow);
    struct Restore {
        platform::RecordingBackend& fixture;
        ~Restore() {
            stop_clock();
            platform::set_backend(&fixture);
        }
    } restore{backend};
    player_type = {0, 0};
    time_control = {0, 5, 1};  // no main time: 5 seconds a move from the first
    continue_game();
    slow.advance_ms(2'000);
    move(77, 76);
    EXPECT_EQ(kifu_get_node(1)->seconds, 2);
    slow.open_ms = 9'000;
    for (int second = 0; second < 5; ++second) {
        slow.advance_ms(1'000);
        slow.fire_timer(game_timer_id);
    }
    const auto m = slow.messages();
    EXPECT_NE(std::find(m.begin(), m.end(), "時間が切れました。"), m.end());
    EXPECT_EQ(app_mode, shell_mode::normal);
    ASSERT_EQ(result_code(), kifu_time_loss);
    EXPECT_EQ(kifu_current->child->seconds, 5);
}

TEST_F(GameFlow, ALateMoveLosesOnTimeEvenWhenTheTimerDidNotFire) {
    player_type = {0, 0};
    time_control = {0, 30, 1};  // no main time: byo-yomi from the first move
    continue_game();
    EXPECT_EQ(game_clock.byoyomi_announced, 1);
    backend.advance_ms(20'000);
    move(77, 76);  // in time
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(kifu_get_node(1)->seconds, 20);
    backend.advance_ms(31'000);
    move(33, 34);  // too late: the move becomes the loss on time
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_time_loss);
    EXPECT_TRUE(said("時間が切れました。"));
    // Without the clock between two people the same delay is only measured.
    reset_record_world();
    time_control = {0, 30, 0};
    app_mode = shell_mode::normal;
    continue_game();
    backend.advance_ms(40'000);
    move(77, 76);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(kifu_get_node(1)->seconds, 40);
}

TEST_F(GameFlow, TakingBackMoves) {
    // Two people at the end of the line: one ply, deleted.
    player_type = {0, 0};
    continue_game();
    move(77, 76);
    move(33, 34);
    game_take_back_command();
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(kifu_length(), 1);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(app_mode, shell_mode::game);
    // In the middle of a record: one ply back, what follows is kept.
    move(33, 34);
    move(27, 26);
    game_result_command(kifu_interrupt);
    kifu_modosu();
    kifu_modosu();
    ASSERT_EQ(cur_move_no, 1);
    continue_game();
    game_take_back_command();
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_length_moves(), 3);
    EXPECT_EQ(ply_board[0][77], 0x81);
    game_result_command(kifu_interrupt);

    // Against the computer: two plies, so the human moves again.
    reset_record_world();
    app_mode = shell_mode::normal;
    player_type = {0, 1};
    script_engine({{33, 34}, {83, 84}});
    continue_game();
    move(77, 76);
    ASSERT_EQ(cur_move_no, 2);
    game_take_back_command();
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_length(), 0);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(app_mode, shell_mode::game);

    // 待った while the computer thinks: it takes back the human's move instead of moving.
    script_engine({{33, 34}}, [] { game_take_back_command(); });
    next_engine = 0;
    move(27, 26);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_length(), 0);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(undo_request, 0);
    EXPECT_EQ(next_engine, 1u);
}

TEST_F(GameFlow, ResumeDropsAnInterruptionAndPlaysOn) {
    player_type = {0, 0};
    continue_game();
    move(77, 76);
    move(33, 34);
    game_result_command(kifu_interrupt);
    ASSERT_EQ(result_code(), kifu_interrupt);
    kifu_go_to_start();
    resume_game();
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(result_code(), -1);
    EXPECT_EQ(resumed_game, 1);
}

TEST_F(GameFlow, EndTimeIsKeptReplacedOrAskedFor) {
    player_type = {0, 0};
    backend.set_wall_clock(1'800'000'000);
    struct Case {
        int setting;
        Answer answer;
        bool replaced;
    };
    const Case cases[] = {{0, Answer::no, true},
                          {1, Answer::yes, false},
                          {2, Answer::no, false},
                          {2, Answer::yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        reset_record_world();
        kifu_set_header(hdr_end_time, "old");
        end_date_rewrite = c.setting;
        app_mode = shell_mode::normal;
        continue_game();
        move(77, 76);
        backend.script_answers({c.answer});
        game_result_command(kifu_resign);
        EXPECT_EQ(kifu_header[hdr_end_time] != "old", c.replaced);
    }
}

TEST_F(GameFlow, AFullRecordEndsTheGameBeforeTheNextTurn) {
    player_type = {0, 0};
    max_record_length = 3;
    continue_game();
    move(77, 76);
    move(33, 34);
    EXPECT_TRUE(said("棋譜の大きさが限界(2手)に達しましたので、対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(cur_move_no, 2);
}

}  // namespace
}  // namespace quendo::test
