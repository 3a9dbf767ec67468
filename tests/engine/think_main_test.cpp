// The think as a whole: it plays legal moves at every level, leaves the position and the
// think's tables as it found them, and a stop ends it cleanly without ending the next one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "eval/evaluate.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/root_search.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search_fixture.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "support/scoped_globals.h"
#include "tsume/long_hash.h"
#include "tsume/mate_hash.h"

namespace quendo {
namespace {

// A quiet opening position after a few moves (no book, no fixed opening reply).
const char* const opening_sfen =
    "lnsgk1snl/1r4gb1/p1pppp1pp/6p2/1p7/2P6/PPBPPPPPP/7R1/LNSGKGSNL b - 9";
// A middle game with pieces in hand on both sides.
const char* const middle_sfen =
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1PP1/2G3SR1/LN2KG1NL b Bb 31";

class ThinkMain : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The mate searches' budgets count clock readings: the same on every run.
        backend.set_auto_advance_ms(1);
        test::reset_search_state();
        think_delay = 0;
        engine_reset();
    }
    void TearDown() override {
        user_abort = 0;
        test::free_search_state();
        BackendFixture::TearDown();
    }
    int think_at(int level, move_pair& move, int seconds = 0) {
        com_level = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level)};
        return think(teban, 0, 0, seconds, move, think_mode_hint);
    }

  private:
    test::ScopedGlobals<int, std::array<std::uint8_t, 2>> keep_{think_delay, com_level};
};

TEST_F(ThinkMain, PlaysALegalMoveAndLeavesNothingBehind) {
    for (const char* sfen : {opening_sfen, middle_sfen}) {
        for (int level : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(sfen) + " level " + std::to_string(level));
            ASSERT_TRUE(test::set_sfen(sfen));
            const int side = teban;
            move_pair move;
            const int status = think_at(level, move);
            EXPECT_EQ(status, think_move);
            EXPECT_EQ(cur_ply, 0);
            EXPECT_EQ(teban, side);
            EXPECT_EQ(check_move(move.from, move.to, side), move_legal);
            EXPECT_EQ(think_score_valid, 1);
            EXPECT_GT(think_score, -score_inf);
            EXPECT_FALSE(node_hash_allocated());
            EXPECT_EQ(mate_hash, nullptr);
            EXPECT_EQ(tsume_long_hash, nullptr);
            EXPECT_EQ(engine_thinking, 0);
        }
    }
}

TEST_F(ThinkMain, AStopEndsTheThinkAndTheNextThinkIsNormal) {
    ASSERT_TRUE(test::set_sfen(middle_sfen));
    const int side = teban;
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!done) user_abort = 1;
    });
    move_pair move;
    const int status = think_at(7, move, 0);
    done = true;
    stopper.join();
    EXPECT_EQ(status, think_interrupted);
    EXPECT_EQ(move.to, 1);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(teban, side);
    EXPECT_FALSE(node_hash_allocated());
    EXPECT_EQ(mate_hash, nullptr);
    EXPECT_EQ(tsume_long_hash, nullptr);
    EXPECT_EQ(engine_thinking, 0);
    EXPECT_EQ(user_abort, 0);

    // A stop requested before a think began is stale: the think clears it and runs.
    user_abort = 1;
    move_pair next;
    EXPECT_EQ(think_at(1, next), think_move);
    EXPECT_EQ(check_move(next.from, next.to, side), move_legal);
}

// A think starts from a node state of its own: whatever the search before it left there (the
// pass flag, depth, side, killers, the search line) changes neither its move, nor its score,
// nor the nodes it searches.
TEST_F(ThinkMain, LeftoverSearchStateChangesNothing) {
    ASSERT_TRUE(test::set_sfen(middle_sfen));
    move_pair clean_move;
    std::uint32_t before = node_count;
    ASSERT_EQ(think_at(2, clean_move), think_move);
    const std::uint32_t clean_nodes = node_count - before;
    const int clean_score = think_score;

    engine_reset();
    test::reset_search_state();
    ASSERT_TRUE(test::set_sfen(middle_sfen));
    no_pass_move = 1;
    search_depth = 9;
    node_side = opponent_of(teban);
    for (int p = 0; p < 40; ++p) {
        killer_moves[p].slot[0] = {77, 76};
        search_line[p] = {77, 76, 1, 0, tag_check, 2, 0, 0};
    }
    move_pair move;
    before = node_count;
    ASSERT_EQ(think_at(2, move), think_move);
    EXPECT_EQ(move.from, clean_move.from);
    EXPECT_EQ(move.to, clean_move.to);
    EXPECT_EQ(think_score, clean_score);
    EXPECT_EQ(node_count - before, clean_nodes);
}

TEST_F(ThinkMain, NotToMoveAndBookValues) {
    ASSERT_TRUE(test::set_sfen(opening_sfen));
    move_pair move{7, 7};
    predicted_reply = {5, 5};
    EXPECT_EQ(think(opponent_of(teban), 0, 0, 0, move, think_mode_hint), think_not_to_move);
    EXPECT_EQ(move.from, 7);
    EXPECT_EQ(predicted_reply.from, 0);
    EXPECT_EQ(predicted_reply.to, 0);

    struct row {
        int side, cls, value;
    };
    for (const row& r : {row{sente, 3, 500}, row{sente, 6, -1500}, row{gote, 5, -1500},
                         row{gote, 8, 8000}, row{gote, 2, 0}, row{sente, 9, 0}})
        EXPECT_EQ(book_eval_value(r.side, r.cls), r.value) << r.side << " " << r.cls;
}

// The final search's first move scores below the estimate but inside the window: the search
// goes on through the list rather than stopping at that move, and the move played is the best
// it found, better than the first.
TEST_F(ThinkMain, FinalSearchGoesOnAfterAFirstMoveBelowTheEstimate) {
    struct row {
        const char* sfen;
        int level;
    };
    for (const row& r : {row{opening_sfen, 3}, row{middle_sfen, 4}}) {
        SCOPED_TRACE(std::string(r.sfen) + " level " + std::to_string(r.level));
        ASSERT_TRUE(test::set_sfen(r.sfen));
        move_pair move;
        ASSERT_EQ(think_at(r.level, move), think_move);
        const int first = think_stats.final_values[0];
        const score_window window = final_search_window(root_estimate, game_stage, score_inf);
        ASSERT_LT(first, root_estimate);
        ASSERT_GT(first, window.alpha);
        int searched = 0;
        bool chosen_searched = false;
        for (int i = 0; i < think_stats.final_count; ++i) {
            const int value = think_stats.final_values[i];
            if (value == score_inf) continue;
            ++searched;
            EXPECT_LE(value, think_score) << i;
            const movlist_entry& e = movlist[0].entry[i];
            if (e.from == move.from && e.to == move.to) chosen_searched = true;
        }
        EXPECT_GT(searched, think_stats.final_count / 2);
        EXPECT_TRUE(chosen_searched);
        EXPECT_GT(think_score, first);
    }
}

// Lost positions with a legal move left: play-to-the-end plays it, without the setting the
// think resigns.
TEST_F(ThinkMain, PlayToTheEndPlaysOnWhileALegalMoveRemains) {
    struct row {
        const char* what;
        const char* sfen;
    };
    const row rows[] = {
        // The king's only step and the pawn drop both let the opponent mate, so the preliminary
        // iterations remove each in turn and leave no candidate.
        {"the iterations leave no candidate", "k8/9/9/9/9/9/6g2/6g2/8K b P2r2b2g4s4n4l17p 1"},
        // In check from the horse on 37: the only legal move is the pawn drop on 28, which the
        // horse takes with mate, so the evasion generator leaves it out.
        {"only a futile interposition", "k8/9/9/9/9/9/6+b1g/6s2/8K b P 1"},
    };
    for (const row& r : rows)
        for (int setting : {1, 0}) {
            SCOPED_TRACE(std::string(r.what) + ", play to the end " + std::to_string(setting));
            ASSERT_TRUE(test::set_sfen(r.sfen));
            const int side = teban;
            play_to_end = setting;
            move_pair move;
            const int status = think_at(3, move);
            play_to_end = 1;
            if (setting == 1) {
                EXPECT_TRUE(status == think_move || status == think_single_evasion) << status;
                EXPECT_EQ(check_move(move.from, move.to, side), move_legal);
            } else {
                EXPECT_EQ(status, think_resigns);
                EXPECT_EQ(move.from, 0);
                EXPECT_EQ(move.to, 0);
            }
            EXPECT_EQ(cur_ply, 0);
        }
}

// The evaluation noise is asked for by bit 1 of the randomness setting and switched on only
// when the clock's seconds are odd, so about half of the noisy-setting thinks are noisy.
TEST_F(ThinkMain, NoiseNeedsTheSettingAndAnOddClockSecond) {
    struct row {
        int random_mode;
        std::time_t clock;
        int noise;
    };
    const row rows[] = {{2, 1'800'000'001, 1}, {2, 1'800'000'002, 0}, {3, 1'800'000'059, 1},
                        {3, 1'800'000'060, 0}, {1, 1'800'000'001, 0}, {0, 1'800'000'003, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE("random " + std::to_string(r.random_mode) + " clock " +
                     std::to_string(r.clock));
        ASSERT_TRUE(test::set_sfen(middle_sfen));
        backend.set_wall_clock(r.clock);
        com_level = {1, 1};
        eval_noise_flag = 7;  // the think main must set it either way
        move_pair move;
        EXPECT_EQ(think(teban, r.random_mode, 0, 0, move, think_mode_hint), think_move);
        EXPECT_EQ(eval_noise_flag, r.noise);
    }
    eval_noise_flag = 0;
}

// A chosen move that lets the opponent mate is caught after the final search, marked, and the
// list searched again without it. The move is made the search's favourite through a handed-over
// ponder result (it takes its stored score without a search), so only the safety check can
// see the mate behind it.
TEST_F(ThinkMain, SafetyCheckMarksAMoveThatAllowsAMateAndSearchesAgain) {
    const char* const sfen = "lnsg1gs+Bl/1r3k3/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w BN 6";
    ASSERT_TRUE(test::set_sfen(sfen));
    const int side = teban;
    const move_pair losing{82, 52};
    ASSERT_EQ(check_move(losing.from, losing.to, side), move_legal);
    ponder_handover = {true, losing, 5000, {}};
    move_pair move;
    EXPECT_EQ(think_at(1, move), think_move);
    EXPECT_GE(think_stats.safety_marks, 1);
    EXPECT_EQ(think_stats.last_marked.from, losing.from);
    EXPECT_EQ(think_stats.last_marked.to, losing.to);
    EXPECT_FALSE(move.from == losing.from && move.to == losing.to);
    EXPECT_EQ(check_move(move.from, move.to, side), move_legal);
    EXPECT_FALSE(ponder_handover.valid);
}

}  // namespace
}  // namespace quendo
