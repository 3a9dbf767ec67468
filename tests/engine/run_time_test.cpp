// Stop requests, the poll, the guard that puts the node state back, and the clocks.
#include <atomic>

#include <gtest/gtest.h>

#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/run_time.h"
#include "search/search_guard.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

class RunTime : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        clear_flags();
        pumps = 0;
        backend.set_pump_hook([](void*) { ++pumps; }, nullptr);
    }
    void TearDown() override {
        clear_flags();
        BackendFixture::TearDown();
    }
    static void clear_flags() {
        user_abort = 0;
        ponder_abort = 0;
        solve_abort = 0;
    }
    static inline std::atomic<int> pumps{0};
};

TEST_F(RunTime, EachConsumerReadsAndClearsOnlyItsOwnFlag) {
    struct poll_case {
        const char* name;
        stop_consumer consumer;
        int user, ponder, solve;  // flags before the poll
        int answer;               // poll_stop_requested
        int user_after, ponder_after, solve_after;
        int pumps;  // messages dispatched
    };
    const poll_case cases[] = {
        {"nothing pending, UI thread", stop_consumer::user, 0, 0, 0, 0, 0, 0, 0, 1},
        {"user stop", stop_consumer::user, 1, 0, 0, 1, 0, 0, 0, 0},
        {"take-back request", stop_consumer::user, 2, 0, 0, 1, 0, 0, 0, 0},
        {"UI thread leaves the ponder stop", stop_consumer::user, 0, 1, 0, 0, 0, 1, 0, 1},
        {"both: UI takes its own", stop_consumer::user, 1, 1, 1, 1, 0, 1, 1, 0},
        {"ponder stop", stop_consumer::ponder, 0, 1, 0, 1, 0, 0, 0, 0},
        {"worker leaves the user stop", stop_consumer::ponder, 1, 0, 0, 0, 1, 0, 0, 0},
        {"worker never pumps", stop_consumer::ponder, 0, 0, 0, 0, 0, 0, 0, 0},
        {"solver stop", stop_consumer::solver, 0, 0, 1, 1, 0, 0, 0, 0},
        {"solver leaves both others", stop_consumer::solver, 1, 1, 0, 0, 1, 1, 0, 0},
    };
    for (const poll_case& c : cases) {
        SCOPED_TRACE(c.name);
        user_abort = c.user;
        ponder_abort = c.ponder;
        solve_abort = c.solve;
        pumps = 0;
        const stop_consumer_scope scope(c.consumer);
        EXPECT_EQ(poll_stop_requested(), c.answer);
        EXPECT_EQ(user_abort, c.user_after);
        EXPECT_EQ(ponder_abort, c.ponder_after);
        EXPECT_EQ(solve_abort, c.solve_after);
        EXPECT_EQ(pumps, c.pumps);
        // A request is answered once.
        if (c.answer) {
            EXPECT_EQ(poll_stop_requested(), 0);
        }
    }
    EXPECT_EQ(current_stop_consumer(), stop_consumer::user) << "scopes put the consumer back";
}

TEST_F(RunTime, ARequestMadeWhileAMessageIsDispatchedIsSeenByThatPoll) {
    backend.set_pump_hook([](void*) { user_abort = 1; }, nullptr);
    EXPECT_EQ(poll_stop_requested(), 1);
    EXPECT_EQ(user_abort, 0);
    EXPECT_THROW(poll_abort(), search_stop);
}

TEST_F(RunTime, PollUserAbortLeavesAPendingPonderStop) {
    ponder_abort = 1;
    EXPECT_EQ(poll_user_abort(), 0);
    EXPECT_EQ(ponder_abort, 1);
    user_abort = 1;
    EXPECT_EQ(poll_user_abort(), 1);
    EXPECT_EQ(ponder_abort, 1);
}

TEST_F(RunTime, AStopLeftPendingIsClearedByTheNextWorkItsConsumerStarts) {
    user_abort = 1;
    ponder_abort = 1;
    begin_stoppable_work();
    EXPECT_EQ(user_abort, 0);
    EXPECT_EQ(ponder_abort, 1) << "another consumer's request stays";
    EXPECT_NO_THROW(poll_abort());
    const stop_consumer_scope worker(stop_consumer::ponder);
    begin_stoppable_work();
    EXPECT_EQ(ponder_abort, 0);
}

// Thirty nested levels each change the guarded state; a stop at the deepest lands at the top
// with everything as it was.
int nested(int level) {
    const search_state_guard guard;
    cur_ply = level + 1;
    refresh_cur_pointers();
    teban = opponent_of(teban);
    tseme_active = 1;
    mate_result_store_on = 1;
    related_probe_on = 1;
    search_level = level % 8;
    search_width = level;
    search_depth = level * 3;
    table_enable_flags = 0;
    if (level == 30) {
        poll_abort();
        return 0;
    }
    return nested(level + 1) + 1;
}

TEST_F(RunTime, AStopThrownThirtyLevelsDownLandsWithTheGuardedStateBack) {
    ASSERT_TRUE(test::set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
    cur_ply = 0;
    teban = sente;
    tseme_active = 0;
    mate_result_store_on = 0;
    related_probe_on = 0;
    search_level = 5;
    search_width = 3;
    search_depth = 0;
    table_enable_flags = 3;
    user_abort = 1;
    int code = 0;
    try {
        nested(0);
    } catch (const search_stop& stop) {
        code = stop.code;
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(cur_board, ply_board[0]);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(tseme_active, 0);
    EXPECT_EQ(mate_result_store_on, 0);
    EXPECT_EQ(related_probe_on, 0);
    EXPECT_EQ(search_level, 5);
    EXPECT_EQ(search_width, 3);
    EXPECT_EQ(search_depth, 0);
    EXPECT_EQ(table_enable_flags, 3);
    EXPECT_EQ(user_abort, 0);
}

TEST_F(RunTime, NestedSearchesKeepPlyHeadroom) {
    EXPECT_TRUE(has_ply_headroom(1599 - 12, 12));
    EXPECT_FALSE(has_ply_headroom(1599 - 11, 12));
    EXPECT_FALSE(has_ply_headroom(-1, 0));
}

// The solver's worker polls a flag of its own, fed from the starting thread's consumer: a
// pending pondering stop is neither seen nor cleared by a solve started on the UI thread.
TEST_F(RunTime, TheSolverWorkerNeverClearsThePonderStop) {
    struct result_t {
        int stops = 0;
        stop_consumer consumer = stop_consumer::user;
    } result;
    // A solver stop left over from an earlier solve does not end this one.
    ponder_abort = 1;
    solve_abort = 1;
    tsume_run_with_large_stack(
        [](void* p) {
            auto* r = static_cast<result_t*>(p);
            r->consumer = current_stop_consumer();
            for (int i = 0; i < 1000; ++i) r->stops += tsume_poll_abort();
        },
        &result);
    EXPECT_EQ(result.consumer, stop_consumer::solver);
    EXPECT_EQ(result.stops, 0);
    EXPECT_EQ(ponder_abort, 1);
    // The UI thread hands its own stop on to the worker, which ends on it.
    backend.set_pump_hook([](void*) { user_abort = 1; }, nullptr);
    tsume_run_with_large_stack(
        [](void*) {
            while (!tsume_poll_abort()) {
            }
        },
        nullptr);
    EXPECT_EQ(ponder_abort, 1);
    EXPECT_EQ(solve_abort, 0);
    // A request handed on to a worker that never reads it again is not left in the flag.
    tsume_run_with_large_stack([](void*) {}, nullptr);
    EXPECT_EQ(solve_abort, 0);
}

TEST_F(RunTime, StopwatchAndStampsReadThePlatformClock) {
    // The 32-bit tick wraps between start and reading.
    backend.set_monotonic_ms(0xFFFFFFF0ll);
    EXPECT_EQ(think_ticks_start(), 0xFFFFFFF0u);
    backend.advance_ms(0x25);
    EXPECT_EQ(tick_count(), 0x15u);
    EXPECT_EQ(think_ticks_elapsed(), 0x25u);
    // A restart (a pondering hit) measures from the new start.
    think_ticks_start();
    backend.advance_ms(7);
    EXPECT_EQ(think_ticks_elapsed(), 7u);

    backend.set_monotonic_ms(1'000'000);
    time_stamp(0);
    time_stamp(1);
    backend.advance_ms(2'999);
    time_stamp(1);
    EXPECT_EQ(elapsed_seconds(0), 2);
    EXPECT_EQ(elapsed_seconds_x100(0), 200);
    backend.advance_ms(1);
    EXPECT_EQ(elapsed_seconds(0), 3);
    EXPECT_EQ(elapsed_seconds(1), 0);
    time_stamp(10);  // ignored
    EXPECT_EQ(elapsed_seconds(10), 0);
    EXPECT_EQ(elapsed_seconds(-1), 0);
}

}  // namespace
}  // namespace quendo
