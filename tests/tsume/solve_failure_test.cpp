// How a solve of methods 1 and 2 ends when its verification fails: a time-out thrown inside
// the extraction becomes a result code with ply 0 given back, the solve's time limit ends
// the extraction too, a defender's check that runs out of time leaves its position
// unchecked, and a line the re-solves refute is no mate and is never written into the record.
#include <gtest/gtest.h>

#include <thread>

#include "settings/settings.h"
#include "solve_support.h"
#include "tsume/kai_hash.h"
#include "tsume/solution_verify.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

// A mate in 9 (suite problem) and a mate in 3 with a rook check that does not mate.
constexpr const char* nine_plies = "9/2R6/kL7/9/9/9/9/9/9 b BG 1";
constexpr const char* three_plies = "8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1";

// What the poll observer does while the extraction runs on the search's thread.
enum class during_extraction { nothing, throw_verify_time_out, clock_runs_out, plant_false_mate };

struct hook_state {
    std::thread::id waiting_thread;
    during_extraction action = during_extraction::nothing;
    platform::RecordingBackend* backend = nullptr;
    int calls = 0;
};

void extraction_hook(void* p) {
    auto* h = static_cast<hook_state*>(p);
    if (std::this_thread::get_id() == h->waiting_thread || tsume_verify_state != 2) return;
    ++h->calls;
    switch (h->action) {
        case during_extraction::throw_verify_time_out:
            throw tsume_verify_jump{-6};
        case during_extraction::clock_runs_out:
            h->backend->advance_ms(40000);
            break;
        case during_extraction::plant_false_mate:
            // The first poll is the line's walk at the root, before its table lookup: a
            // rook check that does not mate becomes the shortest stored mate there.
            if (h->calls == 1 && cur_ply == 0) kai_hash_add_mate(sente, 34, 14, 1);
            break;
        case during_extraction::nothing:
            break;
    }
}

class SolveFailure : public test::BackendFixture {
  protected:
    void TearDown() override {
        set_tsume_poll_observer(nullptr, nullptr);
        tsume_method = 0;
        test::BackendFixture::TearDown();
    }
    // The driver on the problem with the hook acting inside the extraction.
    int solve(const char* sfen, int method, during_extraction action, int time_limit_ms = 0) {
        EXPECT_TRUE(ref::parse_sfen(sfen, start));
        test::set_up_problem(start);
        hook = {std::this_thread::get_id(), action, &backend, 0};
        set_tsume_poll_observer(extraction_hook, &hook);
        tsume_method = method;
        before = test::ply0_copy::take();
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, time_limit_ms, &seconds);
        set_tsume_poll_observer(nullptr, nullptr);
        return r;
    }
    bool record_untouched() const { return kifu_current->child == nullptr; }

    ref::Pos start;
    hook_state hook;
    test::ply0_copy before{};
};

// A verification time-out that leaves the extraction's own frames reaches the method's entry:
// the solve answers the time-out with ply 0 as it was and writes nothing.
TEST_F(SolveFailure, TimeOutThrownInsideTheExtractionIsAResultCode) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(solve(nine_plies, method, during_extraction::throw_verify_time_out),
                  tsume_time_over);
        EXPECT_GT(hook.calls, 0);
        EXPECT_EQ(cur_ply, 0);
        EXPECT_TRUE(test::ply0_copy::take() == before);
        EXPECT_TRUE(record_untouched());
        EXPECT_EQ(tsume_verify_state, 0);
    }
}

// The solve's own time limit holds after the proof: the clock passes a limit of a minute in
// the first pass of the extraction (each poll there moves it on 40 s), and the solve ends at
// the next poll as a stop would in that pass, with the time-out, ply 0 as it was and nothing
// written. Without a limit the same clock leaves the positions unchecked (below).
TEST_F(SolveFailure, TimeLimitPassedDuringTheExtractionEndsTheSolve) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        backend.clear();
        EXPECT_EQ(solve(nine_plies, method, during_extraction::clock_runs_out, 60000),
                  tsume_time_over);
        EXPECT_EQ(hook.calls, 2);
        EXPECT_EQ(cur_ply, 0);
        EXPECT_TRUE(test::ply0_copy::take() == before);
        EXPECT_TRUE(record_untouched());
        EXPECT_EQ(tsume_verify_state, 0);
        EXPECT_TRUE(backend.messages().empty());
    }
}

// Every verification search runs out of time at once: the positions stay unchecked, the
// proof's line stands and is a valid mate.
TEST_F(SolveFailure, VerificationOutOfTimeLeavesPositionsUnchecked) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        const int r = solve(nine_plies, method, during_extraction::clock_runs_out);
        EXPECT_GT(hook.calls, 0);
        ASSERT_GT(r, 0);
        const auto line = test::solution_moves(start);
        EXPECT_EQ(test::validate_line_guided(start, line, r), "") << test::line_text(start, line);
        EXPECT_EQ(tsume_solve_error, 0);
    }
}

// The table gives a line the re-solve refutes (a check that is no mate, stored as a mate in
// one): no mate is answered, the record is left alone and the reason is shown.
TEST_F(SolveFailure, RefutedLineIsNeverAMate) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        backend.clear();
        EXPECT_EQ(solve(three_plies, method, during_extraction::plant_false_mate), tsume_no_line);
        EXPECT_EQ(tsume_solve_error, 1);
        EXPECT_EQ(tsume_solution[0].from, 0);
        EXPECT_TRUE(record_untouched());
        EXPECT_TRUE(test::ply0_copy::take() == before);
        const auto messages = backend.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "求解エラーがありました。解は正しくないと思われます。");
    }
}

// A suite problem of 21 plies on which the proof-number search's table gave a 19-ply line:
// a king step near its end was taken as mated because the table held no line for it. The
// re-solve that finds the line too short writes the real mate and the next pass gives the
// full line.
TEST_F(SolveFailure, LineTooShortForADefenceIsExtended) {
    const char* problem = "9/1R7/k8/1pn6/2g6/9/9/9/9 b GSL 1";
    ASSERT_EQ(solve(problem, 2, during_extraction::nothing), 21);
    EXPECT_EQ(tsume_solve_error, 0);
    const auto line = test::solution_moves(start);
    EXPECT_EQ(test::validate_line_guided(start, line, 21), "") << test::line_text(start, line);
}

// A 23-ply problem on which method 1 refused its own proof: an interposition test, which
// writes no lines, proved the position after the first check, and the search read that mate
// as proven, so the solution table held nothing below the first move. Such a mate is proved
// again by a search that writes lines.
TEST_F(SolveFailure, MateOfAnInterpositionTestIsProvedAgainForItsLine) {
    const char* problem = "5gGl1/6R1n/5n1Lk/6+p2/5B1p1/9/9/9/9 b RBN2g4sn2l16p 1";
    ASSERT_EQ(solve(problem, 1, during_extraction::nothing), 23);
    EXPECT_EQ(tsume_solve_error, 0);
    EXPECT_TRUE(backend.messages().empty());
    const auto line = test::solution_moves(start);
    EXPECT_EQ(test::validate_line_guided(start, line, 23), "") << test::line_text(start, line);
}

// Without interference the same problems are solved and written.
TEST_F(SolveFailure, UndisturbedSolvesWriteTheirLines) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(solve(three_plies, method, during_extraction::nothing), 3);
        EXPECT_FALSE(record_untouched());
        EXPECT_EQ(tsume_solve_error, 0);
    }
}

}  // namespace
}  // namespace quendo
