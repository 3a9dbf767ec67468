// A think never passes its deadline by its own clock. The clock moves one millisecond per
// reading, so a step that runs on after its share shows as readings past the deadline; it
// jumps to just before the deadline as one step of the think begins, after the node search's
// own time check (1.5 s before the limit) has already passed. Whatever the step, the think
// still answers a legal move by the deadline.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "position/move_rules.h"
#include "search/node_leaf.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/think_deadline.h"
#include "support/jumping_clock.h"
#include "think_fixture.h"

namespace quendo {
namespace {

// Quiet openings and middle games from the engine corpus, each reaching the steps named.
// Root mate, threat, root list, iterations, final search.
const char* const quiet_sfen =
    "lnsgk1snl/2r2g1b1/pppppppp1/8p/9/1P7/P1PPPPPPP/1B5R1/LNSGKGSNL b - 7";
// In check with several evasions, the king in danger: the evasion filter, then the safety
// check and the expected-line test.
const char* const check_sfen =
    "lns2gsnl/2k1gr1b1/pp+Bpp2pp/5pp2/9/2P4P1/PP1PPPP1P/2GK1S1R1/LNS2G1NL w P 14";
// The opponent's king exposed: the brinkmate search, then the safety check.
const char* const brinkmate_sfen =
    "lnsgkgsnl/6r2/pppppp1pp/6p2/9/2P5P/PP1PPPPP1/1b1G1S1R1/LNS1KG1NL w b 8";
// An exchange on the expected line: the mate test between the iterations.
const char* const expected_line_sfen =
    "lnsgkgsnl/1r5b1/ppp1pp1pp/3p2p2/9/2P6/PP1PPPPPP/1B2K2R1/LNSG1GSNL b - 5";

constexpr int limit_seconds = 60;
constexpr std::int64_t deadline_ms = limit_seconds * 1000;

class ThinkDeadline : public test::ThinkFixture {
  protected:
    void SetUp() override {
        ThinkFixture::SetUp();
        platform::set_backend(&clock);
    }
    void TearDown() override {
        clock.set_pump_hook(nullptr, nullptr);
        platform::set_backend(&backend);
        ThinkFixture::TearDown();
    }

    // A think of `limit_seconds` at level 4 on the position, its clock starting at 0; the
    // clock's reading when the think has returned.
    std::int64_t think_on(const char* sfen, int mode, test::think_answer& answer) {
        position(sfen);
        node_search_tables(true);
        engine_reset();
        clock.set_monotonic_ms(0);
        answer = run(teban, 4, mode, limit_seconds);
        return clock.monotonic_ms();
    }

    test::jumping_clock clock;
};

TEST_F(ThinkDeadline, EveryStepEndsByTheDeadlineWithALegalMove) {
    struct row {
        think_step step;
        const char* sfen;
        int mode;
    };
    const row rows[] = {
        {think_step::book, quiet_sfen, think_mode_hint},
        {think_step::root_mate, quiet_sfen, think_mode_hint},
        {think_step::threat, quiet_sfen, think_mode_hint},
        {think_step::evasions, check_sfen, think_mode_hint},
        {think_step::brinkmate, brinkmate_sfen, think_mode_hint},
        {think_step::root_list, quiet_sfen, think_mode_hint},
        {think_step::iterations, quiet_sfen, think_mode_hint},
        {think_step::expected_line, expected_line_sfen, think_mode_hint},
        {think_step::final_search, quiet_sfen, think_mode_hint},
        {think_step::safety, check_sfen, think_mode_hint},
        {think_step::safety, brinkmate_sfen, think_mode_hint},
        // A game move whose minimum think time is longer than its limit.
        {think_step::finish, quiet_sfen, think_mode_game},
    };
    // The pumped wait of the minimum think time moves the clock, so nothing waits in earnest.
    clock.set_pump_hook([](void* arg) { static_cast<test::jumping_clock*>(arg)->advance_ms(10); },
                        &clock);
    think_delay = limit_seconds + 5;
    // Some time left for the step, or none beyond the think's finishing reserve.
    for (const int before_deadline : {300, think_finish_reserve_ms}) {
        for (const row& r : rows) {
            const std::string what = std::string(r.sfen) + " step " +
                                     std::to_string(static_cast<int>(r.step)) + ", jump to " +
                                     std::to_string(before_deadline) + " ms before the deadline";
            SCOPED_TRACE(what);
            clock.jump_in(r.step, before_deadline);
            test::think_answer a;
            const std::int64_t end = think_on(r.sfen, r.mode, a);
            EXPECT_TRUE(clock.jumped) << "the position no longer reaches the step";
            EXPECT_EQ(clock.deadline, deadline_ms);
            EXPECT_LE(end, deadline_ms);
            EXPECT_GE(a.status, think_move);
            EXPECT_EQ(check_move(a.move.from, a.move.to, teban), move_legal);
            EXPECT_EQ(current_think_step, think_step::none);
        }
    }
}

// The minimum think time of a game move counts milliseconds from the start of the think: a
// think that took a fraction of a second waits out the rest of the second, not a second more.
TEST_F(ThinkDeadline, MinimumThinkTimeCountsFromTheStartOfTheThink) {
    clock.set_pump_hook([](void* arg) { static_cast<test::jumping_clock*>(arg)->advance_ms(10); },
                        &clock);
    think_delay = 1;
    position(quiet_sfen);
    clock.set_monotonic_ms(0);
    const test::think_answer a = run(teban, 1, think_mode_game, 0);
    const std::int64_t end = clock.monotonic_ms();
    EXPECT_EQ(a.status, think_move);
    EXPECT_GE(end, 1000);
    EXPECT_LT(end, 1050);
}

std::uint32_t fake_elapsed_ms = 0;
std::uint32_t fake_elapsed() {
    return fake_elapsed_ms;
}

// What a step may spend: the limit less the reserve less the time spent; no deadline without a
// limit or while a ponder search waits for the opponent's move; the budgets capped by it.
TEST(ThinkDeadlineTime, TimeLeftAndBudgets) {
    time_check_clock = fake_elapsed;
    struct row {
        const char* what;
        int limit;
        std::uint32_t elapsed;
        int ponder_started, pondering;
        std::int64_t left;  // -1: no deadline
        int budget_500;
    };
    const row rows[] = {
        {"fresh 2 s think", 2, 0, 0, 0, 1900, 500},
        {"1.7 s into 2 s", 2, 1700, 0, 0, 200, 200},
        {"at the reserve", 2, 1900, 0, 0, 0, 1},
        {"past the limit", 2, 2500, 0, 0, -600, 1},
        {"no limit", 0, 99000, 0, 0, -1, 500},
        {"pondering before the opponent moved", 2, 9000, 1, 1, -1, 500},
        {"a confirmed ponder search", 2, 1950, 1, 0, -50, 1},
    };
    for (const row& r : rows) {
        think_time_limit = r.limit;
        fake_elapsed_ms = r.elapsed;
        ponder_started = r.ponder_started;
        pondering = r.pondering;
        EXPECT_EQ(think_deadline_applies(), r.left != -1) << r.what;
        if (r.left != -1) {
            EXPECT_EQ(think_time_left_ms(), r.left) << r.what;
        }
        EXPECT_EQ(think_out_of_time(), r.left != -1 && r.left <= 0) << r.what;
        EXPECT_EQ(root_budget_cap(500), r.budget_500) << r.what;
    }
    think_time_limit = 0;
    ponder_started = 0;
    pondering = 0;
    time_check_clock = think_ticks_elapsed;
}

}  // namespace
}  // namespace quendo
