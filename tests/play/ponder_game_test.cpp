// Pondering through the game flow: a handicap game (上手, the computer, moves first) against a
// person whose moves enter as the mouse code hands them over. The computer's own turns are a
// scripted stand-in; the pondering worker runs the real think entry on its own thread with a
// scripted think main that answers at once, or holds until the test lets it go (and polls
// its stop flag meanwhile). The tests act "while the program waits" through the backend's
// pump hook, which runs on the UI thread.
#include <gtest/gtest.h>

#include "game_world.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "book/book_engine.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/ponder.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "search/node_leaf.h"
#include "search/pv_table.h"
#include "search/root_search.h"
#include "search/run_time.h"
#include "search/think.h"
#include "settings/env_file.h"
#include "shell/board_geometry.h"
#include "shell/board_play.h"

namespace quendo::test {
namespace {

// What the computer's ordinary turn plays and which reply it then expects.
struct turn {
    move_pair move;
    move_pair expects;
};

// The worker's think main, driven by the test.
struct scripted_ponder {
    move_pair answer;
    int score = 0;
    int score_valid = 1;
    bool hold = false;          // wait for release before answering
    bool ignores_stop = false;  // a search slow to react: answers only on release
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
};

void run_function(void* f) {
    (*static_cast<std::function<void()>*>(f))();
}

class Pondering : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        reset_game_world();
        ponder_abort = 0;
        predicted_reply = {};
        ponder_hint = {};
        ponder_handover = {};
        record_name.clear();
        record_file_path.clear();
        record_file_name.clear();
        voice_off = 1;
        think_delay = 0;
        ponder_enabled = 1;
        player_type = {0, 1};  // the person is 下手 (sente), the computer 上手 (gote)
        install_pondering();
        think_main_hook = [this](int, int, move_pair& result) { return worker_think(result); };
    }
    void TearDown() override {
        backend.set_pump_hook(nullptr, nullptr);
        stop_pondering();
        think_main_hook = {};
        shell_hooks.stop_pondering = {};
        book_engine_hooks.ponder_started = {};
        game_links = {};
        stop_clock();
        BackendFixture::TearDown();
    }

    // Runs on the worker: the scripted search.
    int worker_think(move_pair& result) {
        ++w.runs;
        clear_pv_table();  // no reply expected afterwards: no second pondering
        while (w.hold && !w.release) {
            if (!w.ignores_stop && poll_stop_requested()) {
                result = {0, 1};
                w.finished = true;
                return think_interrupted;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result = w.answer;
        think_score = w.score;
        think_score_valid = w.score_valid;
        w.finished = true;
        return think_move;
    }

    // The computer's ordinary turns; it resigns when the list is used up. Each turn notes
    // whether a ponder result was handed over to it.
    void script_engine(std::vector<turn> turns) {
        engine_turns = std::move(turns);
        game_links.think = [this](int, move_pair& m) {
            handed_over.push_back(ponder_handover);
            if (next_turn_index < engine_turns.size()) {
                const turn& t = engine_turns[next_turn_index++];
                m = t.move;
                predicted_reply = {t.expects.from, t.expects.to};
            } else {
                m = {1, kifu_resign};
                predicted_reply = {};
            }
        };
    }
    // Runs f at every message the program pumps while it waits.
    void while_waiting(std::function<void()> f) {
        pump_action = std::move(f);
        backend.set_pump_hook(run_function, &pump_action);
    }
    static void wait_for_worker_end() {
        while (ponder_done.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The person's move, as the mouse code hands it over.
    static void move(int from, int to) {
        ASSERT_EQ(app_mode, shell_mode::game) << from << "-" << to;
        app_mode = shell_mode::game_piece_held;
        game_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        play_human_move();
    }
    // The record's main line as (from, to) pairs with the seconds of each move.
    static std::vector<std::vector<int>> record_moves() {
        std::vector<std::vector<int>> out;
        for (const kifu_node* n = kifu_start_node()->child; n; n = n->child)
            out.push_back({n->from, n->to, n->seconds});
        return out;
    }

    scripted_ponder w;
    std::vector<turn> engine_turns;
    std::size_t next_turn_index = 0;
    std::vector<ponder_handover_t> handed_over;
    std::function<void()> pump_action;
};

// The computer opens 33-34 and expects 77-76, which stands provisionally while the worker
// thinks; the person's input is still checked on the position before it.
TEST_F(Pondering, ThePredictedReplyStandsUnseenWhileTheWorkerThinks) {
    w.hold = true;
    script_engine({{{33, 34}, {77, 76}}});
    start_new_game(1);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(pondering.load(), 1);
    EXPECT_EQ(human_ponder, 1);
    EXPECT_TRUE(human_ponder_active());
    EXPECT_EQ(root_snapshot.position.side_to_move, sente);
    EXPECT_EQ(shown_board()[77], root_snapshot.position.board[77]);
    EXPECT_NE(ply_board[0][77], root_snapshot.position.board[77]);
    EXPECT_EQ(app_mode, shell_mode::game);
}

// A hit after the worker has finished: the person's move keeps its seconds and the answer
// follows after the minimum think time (counted in pumped waits, not by a clock).
TEST_F(Pondering, HitWithTheWorkerFinishedAnswersAfterTheMinimumThinkTime) {
    for (int delay : {0, 1}) {
        SCOPED_TRACE(delay);
        reset_record_world();
        player_type = {0, 1};
        next_turn_index = 0;
        w.answer = {43, 44};
        think_delay = delay;
        backend.set_monotonic_ms(0);
        script_engine({{{33, 34}, {77, 76}}});
        start_new_game(1);
        wait_for_worker_end();
        int pumps_before_answer = 0;
        while_waiting([&] {
            if (cur_move_no == 2) ++pumps_before_answer;
        });
        backend.set_monotonic_ms(7000);
        move(77, 76);
        backend.set_pump_hook(nullptr, nullptr);
        EXPECT_EQ(record_moves(),
                  (std::vector<std::vector<int>>{{33, 34, 0}, {77, 76, 7}, {43, 44, 0}}));
        EXPECT_EQ(teban, sente);
        EXPECT_EQ(app_mode, shell_mode::game);
        EXPECT_EQ(pondering.load(), 0);
        EXPECT_EQ(human_ponder, 0);
        EXPECT_EQ(ponder_started.load(), 0);
        EXPECT_EQ(pumps_before_answer >= 100, delay == 1) << pumps_before_answer;
    }
}

// A hit while the worker still searches: the person's move is shown and timed at once, the
// computer's clock and the search's stopwatch start from it, and the answer comes when the
// search ends.
TEST_F(Pondering, HitWhileSearchingShowsTheMoveAndStartsTheComputersClock) {
    w.hold = true;
    w.answer = {43, 44};
    script_engine({{{33, 34}, {77, 76}}});
    start_new_game(1);
    backend.set_monotonic_ms(9000);
    struct seen_t {
        int pumps = 0, move_no = 0, provisional = 1, seconds = 0;
        std::int64_t clock_start = 0, move_stamp = 0, slot0 = 0;
        std::uint32_t ticks = 0;
        busy_kind busy = busy_kind::idle;
    } seen;
    while_waiting([&] {
        if (seen.pumps++ > 0) return;
        seen.move_no = cur_move_no;
        seen.provisional = pondering;
        seen.seconds = kifu_current->seconds;
        seen.clock_start = game_clock.clock_start_ms;
        seen.move_stamp = game_clock.move_stamp;
        seen.ticks = think_ticks_base;
        seen.slot0 = time_stamp_slots[0];
        seen.busy = busy_state;
        w.release = true;
    });
    move(77, 76);
    EXPECT_GT(seen.pumps, 0);
    EXPECT_EQ(seen.move_no, 2);
    EXPECT_EQ(seen.provisional, 0);
    EXPECT_EQ(seen.seconds, 9);
    EXPECT_EQ(seen.clock_start, 9000);
    EXPECT_EQ(seen.move_stamp, 9000);
    EXPECT_EQ(seen.ticks, 9000u);
    EXPECT_EQ(seen.slot0, 9000);
    EXPECT_EQ(seen.busy, busy_kind::searching);
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{33, 34, 0}, {77, 76, 9}, {43, 44, 0}}));
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(busy_state, busy_kind::idle);
}

// A predicted drop: its hand slot becomes the record's drop code for the comparison, and the
// person's drop from the snapshot's hand is a hit.
TEST_F(Pondering, APredictedDropIsHitByTheSameDrop) {
    w.answer = {43, 44};
    script_engine({{{33, 34}, {}}, {{22, 0x80 | 88}, {}}, {{83, 84}, {}}});
    // The third turn expects the person to drop the bishop just taken on 55.
    const auto engine = game_links.think;
    game_links.think = [engine](int side, move_pair& m) {
        engine(side, m);
        if (m.from == 83) predicted_reply = {find_hand_slot(sente, kind_bishop), 55};
    };
    start_new_game(1);
    move(77, 76);
    move(79, 88);
    ASSERT_EQ(pondering.load(), 1);
    const int slot =
        root_snapshot.position.board[ponder_context.played.from] == make_piece(sente, kind_bishop)
            ? ponder_context.played.from
            : 0;
    ASSERT_NE(slot, 0);
    EXPECT_EQ(ponder_context.record.from, record_drop_code(make_piece(sente, kind_bishop)));
    wait_for_worker_end();
    move(slot, 55);
    EXPECT_EQ(cur_move_no, 7);
    EXPECT_TRUE(kifu_node_at(6)->is_drop());
    EXPECT_EQ(kifu_node_at(6)->to, 55);
    EXPECT_EQ(kifu_node_at(7)->from, 43);
    EXPECT_EQ(ply_board[0][55], make_piece(sente, kind_bishop));
}

// A miss while the worker searches: it is stopped through its own flag, the provisional move
// leaves board and record, and the person's move is played as usual.
TEST_F(Pondering, MissStopsTheWorkerAndPlaysTheRealMove) {
    w.hold = true;
    script_engine({{{33, 34}, {77, 76}}, {{43, 44}, {}}});
    start_new_game(1);
    move(27, 26);
    // The stop reaches the book look-up or the search, whichever runs.
    EXPECT_EQ(ponder_move.to, 1);
    EXPECT_EQ(ponder_abort.load(), 0);
    EXPECT_EQ(ponder_done.load(), 1);
    EXPECT_EQ(pondering.load(), 0);
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{33, 34, 0}, {27, 26, 0}, {43, 44, 0}}));
    EXPECT_EQ(kifu_node_at(2)->sibling, nullptr) << "the provisional move left a variation";
    EXPECT_EQ(ply_board[0][77], make_piece(sente, kind_pawn));
    EXPECT_EQ(teban, sente);
}

// A miss with the worker finished: when the real move differs from the prediction only by
// declining the promotion and the worker answered on that square with a valid score, its
// answer and score are handed to the computer's next search.
TEST_F(Pondering, NearMissHandsTheAnswerToTheNextSearch) {
    struct row {
        const char* name;
        move_pair real;
        move_pair answer;
        int valid;
        bool hint;
    };
    const row rows[] = {
        {"declined promotion, recapture", {88, 22}, {31, 22}, 1, true},
        {"score not valid", {88, 22}, {31, 22}, 0, false},
        {"answer elsewhere", {88, 22}, {41, 32}, 1, false},
        {"another square", {88, 33}, {31, 22}, 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        reset_record_world();
        player_type = {0, 1};
        next_turn_index = 0;
        handed_over.clear();
        w.answer = r.answer;
        w.score = 321;
        w.score_valid = r.valid;
        script_engine({{{33, 34}, {}}, {{83, 84}, {88, 0x80 | 22}}, {{41, 32}, {}}});
        start_new_game(1);
        move(77, 76);
        ASSERT_EQ(pondering.load(), 1);
        wait_for_worker_end();
        move(r.real.from, r.real.to);
        ASSERT_EQ(handed_over.size(), 3u);
        const ponder_handover_t& h = handed_over[2];
        EXPECT_EQ(h.valid, r.hint);
        if (r.hint) {
            EXPECT_EQ(h.move.from, r.answer.from);
            EXPECT_EQ(h.move.to, r.answer.to);
            EXPECT_EQ(h.score, 321);
        }
        EXPECT_EQ(cur_move_no, 5);
        EXPECT_EQ(kifu_node_at(4)->to, r.real.to);
        // The next turn of the person starts afresh.
        EXPECT_FALSE(ponder_handover.valid);
        EXPECT_EQ(ponder_hint.flag, 0);
    }
}

// The take-back command while the answer of a hit is awaited stops the search and takes the
// person's move back (out of the record); the person is to move again, with no pondering.
TEST_F(Pondering, TakeBackDuringTheHitWaitTakesThePersonsMoveBack) {
    w.hold = true;
    w.answer = {43, 44};
    script_engine({{{33, 34}, {77, 76}}});
    start_new_game(1);
    bool asked = false;
    while_waiting([&] {
        if (asked) return;
        asked = true;
        game_take_back_command();
    });
    move(77, 76);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ponder_move.to, 1);
    EXPECT_EQ(record_moves(), (std::vector<std::vector<int>>{{33, 34, 0}}));
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(undo_request, 0);
    EXPECT_EQ(user_abort.load(), 0);
    EXPECT_EQ(ponder_abort.load(), 0);
    EXPECT_EQ(predicted_reply.from, 1);
    EXPECT_EQ(human_ponder, 0);
    EXPECT_EQ(pondering.load(), 0);
}

// A command that ends the game waits until the worker has really ended, however long it
// takes, serving the window and saying what it waits for; only then is the provisional move
// taken back and the result recorded after the person's position.
TEST_F(Pondering, StoppingWaitsForTheWorkerToEnd) {
    w.hold = true;
    w.ignores_stop = true;
    script_engine({{{33, 34}, {77, 76}}});
    start_new_game(1);
    int pumps = 0;
    bool ended_early = false;
    while_waiting([&] {
        if (w.finished && !w.release) ended_early = true;
        if (++pumps == 300) w.release = true;
    });
    game_result_command(kifu_resign);
    EXPECT_FALSE(ended_early);
    EXPECT_TRUE(w.finished.load());
    EXPECT_GE(pumps, 300);
    EXPECT_EQ(ponder_abort.load(), 0);
    EXPECT_EQ(app_mode, shell_mode::normal);
    const auto moves = record_moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1][1], kifu_resign);
    bool told = false;
    for (const auto& e : backend.events())
        if (e.text == "予測読みの終了を待っています...") told = true;
    EXPECT_TRUE(told);
}

// No thread to be had: the user is told, nothing stands provisionally, and the game goes on
// without pondering.
TEST_F(Pondering, AFailedThreadStartIsReportedAndTheGameGoesOn) {
    backend.set_workers_fail(true);
    script_engine({{{33, 34}, {77, 76}}, {{43, 44}, {}}});
    start_new_game(1);
    EXPECT_EQ(backend.last_status(),
              "予測読みを開始できませんでした。予測読みなしで対局を続けます。");
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(pondering.load(), 0);
    EXPECT_EQ(human_ponder, 0);
    EXPECT_EQ(ponder_done.load(), 1);
    EXPECT_EQ(w.runs.load(), 0);
    move(77, 76);
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{33, 34, 0}, {77, 76, 0}, {43, 44, 0}}));
}

// While the provisional move stands, the mouse works on the person's own position: the pawn
// on 77 is lifted from the snapshot (the game board has moved it), an illegal move is refused
// as usual without disturbing the worker, and the predicted move dropped by the mouse is a hit.
TEST_F(Pondering, ThePersonsMouseWorksOnTheSnapshot) {
    w.hold = true;
    w.answer = {43, 44};
    script_engine({{{33, 34}, {77, 76}}});
    start_new_game(1);
    ASSERT_EQ(pondering.load(), 1);
    const auto x = [](int square) { return square_image_pos(square).x + cell_w / 2; };
    const auto y = [](int square) { return square_image_pos(square).y + cell_h / 2; };
    ASSERT_TRUE(pick_up_piece(sente, x(77), y(77)));
    EXPECT_EQ(human_move(x(75), y(75), {}), 0);
    EXPECT_EQ(backend.last_status(), "動きが正しくありません。");
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(pondering.load(), 1);
    EXPECT_EQ(cur_move_no, 2);
    w.release = true;
    wait_for_worker_end();
    ASSERT_TRUE(pick_up_piece(sente, x(77), y(77)));
    EXPECT_EQ(human_move(x(76), y(76), {}), 1);
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{33, 34, 0}, {77, 76, 0}, {43, 44, 0}}));
}

// A game continued inside a record: the record's own continuation is not lost to the
// prediction. Predicting the recorded move and missing it leaves that move in the record;
// where a new move replaces the continuation, a prediction that is not played replaces
// nothing, and one that is played replaces it as the person's move would.
TEST_F(Pondering, TheRecordsContinuationOutlivesThePrediction) {
    using line = std::vector<std::vector<int>>;
    struct row {
        const char* name;
        int branching;
        move_pair predicted, real;
        line main_line, game_line;
    };
    // The recorded line with the seconds of each move (the game's own moves take none here).
    const line recorded{{33, 34, 0}, {77, 76, 12}, {43, 44, 34}, {27, 26, 56}};
    const line replaced{{33, 34, 0}, {77, 76, 0}, {43, 44, 0}, {27, 26, 56}};
    const line game_a{{33, 34}, {27, 26}, {43, 44}};
    const line game_b{{33, 34}, {77, 76}, {43, 44}};
    const line game_c{{33, 34, 0}, {27, 26, 0}, {43, 44, 0}};
    const row rows[] = {
        {"recorded move predicted, another played", 1, {77, 76}, {27, 26}, recorded, game_a},
        {"another predicted, the recorded one played, replacing mode",
         0,
         {27, 26},
         {77, 76},
         replaced,
         game_b},
        {"another predicted and played, replacing mode", 0, {27, 26}, {27, 26}, game_c, game_a},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        reset_record_world();
        player_type = {0, 1};
        next_turn_index = 0;
        kifu_branching = r.branching;
        w.answer = {43, 44};
        // The record of a handicap game, back at its start.
        teai = 1;
        kifu_clear();
        setup_new_game(1);
        kifu_current = kifu_start_node();
        cur_move_no = 0;
        for (const auto& m : recorded) {
            ASSERT_EQ(play_board_move(m[0], m[1]), 0);
            kifu_current->seconds = static_cast<std::uint16_t>(m[2]);
        }
        kifu_go_to_start();
        script_engine({{{33, 34}, r.predicted}, {{43, 44}, {}}});
        continue_game();
        ASSERT_EQ(pondering.load(), 1);
        wait_for_worker_end();
        move(r.real.from, r.real.to);
        line main_line, game_line;
        for (const kifu_node* n = kifu_start_node()->child; n; n = n->child)
            main_line.push_back({n->from, n->to, n->seconds});
        for (int i = 1; i <= cur_move_no; ++i)
            game_line.push_back({kifu_node_at(i)->from, kifu_node_at(i)->to});
        EXPECT_EQ(main_line, r.main_line);
        EXPECT_EQ(game_line, r.game_line);
        game_result_command(kifu_interrupt);
    }
}

// The computer ponders on the remote side's time too, on the reply its move selection puts
// first: a hit plays and sends the worker's answer without a think of its own; a miss takes
// the provisional move back and the received move is played as usual.
TEST_F(Pondering, RemoteSidesMoveHitsOrMissesThePrediction) {
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit);
        reset_record_world();
        next_turn_index = 0;
        player_type = {3, 1};  // the remote side is 下手, the computer 上手
        w.answer = {43, 44};
        std::vector<move_pair> sent;
        game_links.send_to_peer = [&](int from, int to, int) {
            sent.push_back({static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)});
            return true;
        };
        move_pair predicted{}, real{};
        int receives = 0;
        game_links.receive_remote_move = [&](move_pair& m) {
            if (receives++ > 0) {
                m = {0, kifu_resign};
                return 1;
            }
            wait_for_worker_end();
            predicted = ponder_context.played;
            real = predicted;
            if (!hit) real = predicted.from == 27 ? move_pair{77, 76} : move_pair{27, 26};
            m = real;
            return 0;
        };
        script_engine({{{33, 34}, {77, 76}}, {{83, 84}, {}}});
        start_new_game(1);
        ASSERT_NE(predicted.from, 0) << "no pondering at the remote side's turn";
        const move_pair answer = hit ? move_pair{43, 44} : move_pair{83, 84};
        EXPECT_EQ(record_moves(), (std::vector<std::vector<int>>{{33, 34, 0},
                                                                 {real.from, real.to, 0},
                                                                 {answer.from, answer.to, 0},
                                                                 {1, kifu_resign, 0}}));
        EXPECT_EQ(next_turn_index, hit ? 1u : 2u);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].to, answer.to);
        EXPECT_EQ(pondering.load(), 0);
        EXPECT_EQ(ponder_started.load(), 0);
    }
}

}  // namespace
}  // namespace quendo::test
