// The threat-answer driver: which of the enemy's plans it answers (threshold, first-plan and
// stop rules, the quotas of forking drops), the fork answer's mode it chooses, the context it
// fills, the counts of fork families, and its dispatch table against its data file. Plan lists
// are built directly in plan_list and the driver is read through its trace.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;

// Sente (to move, answering) king on 59; gote king on 51, a gote rook on 91, a rook and a
// bishop in gote's hand. Plans from the empty 11 are stale.
constexpr const char* position = "r3k4/9/9/9/9/9/9/9/4K4 b rb 1";

// Gote's hand slots of the rook and the bishop in `position`.
int rook_slot() {
    return hand_slot(0, kind_rook);
}
int bishop_slot() {
    return hand_slot(0, kind_bishop);
}

struct plan_row {
    int reason;
    int score;
    int from;
    int to;
    int extra_square = 0;
    int extra_value = 0;
};

void set_plans(const std::vector<plan_row>& plans) {
    plan_list.count = static_cast<std::uint8_t>(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const plan_row& p = plans[i];
        plan_list.entry[i] = {
            static_cast<std::uint8_t>(p.from),         static_cast<std::uint8_t>(p.to),
            static_cast<std::uint8_t>(p.score),        static_cast<std::uint8_t>(p.reason),
            static_cast<std::uint8_t>(p.extra_square), static_cast<std::uint8_t>(p.extra_value)};
    }
}

// The trace of one call, joined by ", ".
std::string answered(int side, int threshold) {
    answer_trace_on = true;
    answer_threats(side, threshold);
    answer_trace_on = false;
    std::string out;
    for (const std::string& line : answer_trace) out += (out.empty() ? "" : ", ") + line;
    return out;
}

class ThreatAnswers : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(set_target_node(position)); }
    void TearDown() override { plan_list.count = 0; }
};

TEST_F(ThreatAnswers, EmptyListLeavesTheContextUnchanged) {
    const answer_context_t sentinel{0x55, 7, 0x33, 9, 5, 44, 66, 77};
    answer_context = sentinel;
    plan_list.count = 0;
    EXPECT_EQ(answered(sente, 10), "");
    EXPECT_EQ(std::memcmp(&answer_context, &sentinel, sizeof sentinel), 0);
    EXPECT_EQ(cur_movlist().count, 0);
}

TEST_F(ThreatAnswers, ContextOfEitherSide) {
    struct context_case {
        const char* position;
        int side;
        answer_context_t expected;
    };
    const context_case cases[] = {
        {position, sente, {0x80, 1, 0, 0, 1, 59, 51, 2}},
        {position, gote, {0, 0, 0x80, 1, -1, 51, 59, 2}},
        // No enemy king on the board (an edited position): its square reads 0.
        {"r8/9/9/9/9/9/9/9/4K4 b rb 1", sente, {0x80, 1, 0, 0, 1, 59, 0, 2}},
    };
    for (const context_case& c : cases) {
        ASSERT_TRUE(set_target_node(c.position));
        // Two rook forks (the rook on 91 and a rook drop); the stale plan is none.
        set_plans({{3, 30, 91, 95, 55, 0}, {3, 30, rook_slot(), 52, 55}, {3, 20, 11, 15, 55}});
        answer_threats(c.side, 0);
        const answer_context_t& a = answer_context;
        const answer_context_t& e = c.expected;
        SCOPED_TRACE(std::string(c.position) + (c.side ? " sente" : " gote"));
        EXPECT_EQ(a.answer_side, e.answer_side);
        EXPECT_EQ(a.answer_index, e.answer_index);
        EXPECT_EQ(a.answer_enemy_side, e.answer_enemy_side);
        EXPECT_EQ(a.answer_enemy_index, e.answer_enemy_index);
        EXPECT_EQ(a.answer_back_step, e.answer_back_step);
        EXPECT_EQ(a.answer_king_sq, e.answer_king_sq);
        EXPECT_EQ(a.answer_enemy_king_sq, e.answer_enemy_king_sq);
        EXPECT_EQ(a.rook_fork_count, e.rook_fork_count);
    }
}

// Codes 20 and 24 are answered by generators of their own; code 5 gets no answer.
TEST_F(ThreatAnswers, ThresholdAndFirstPlanRule) {
    struct threshold_case {
        int threshold;
        int depth;
        std::vector<int> scores;
        const char* expected;
    };
    const threshold_case cases[] = {
        // The first plan passes on half the threshold down to depth 4; deeper it needs it all.
        {20, 4, {12, 11}, "20 answer_major_attack"},
        {20, 5, {12, 11}, ""},
        // Below depth 2 the threshold itself is halved, for every plan.
        {20, 1, {12, 11}, "20 answer_major_attack, 24 answer_exchange"},
        // Halving rounds down: 21 becomes 10, for the threshold and for the first plan.
        {21, 1, {12, 10}, "20 answer_major_attack, 24 answer_exchange"},
        {21, 1, {12, 9}, "20 answer_major_attack"},
        {21, 2, {10, 9}, "20 answer_major_attack"},
        {21, 2, {9, 9}, ""},
        // A plan that misses the threshold is skipped, the walk goes on.
        {20, 3, {30, 15, 20}, "20 answer_major_attack, 24 answer_exchange"},
    };
    for (const threshold_case& c : cases) {
        ASSERT_TRUE(set_target_node(position, node_setup{.stage = 1, .depth = c.depth}));
        std::vector<plan_row> plans;
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            plans.push_back({i == 0 ? 20 : 24, c.scores[i], 91, 95});
        set_plans(plans);
        EXPECT_EQ(answered(sente, c.threshold), c.expected)
            << "threshold " << c.threshold << " depth " << c.depth;
    }
}

TEST_F(ThreatAnswers, StopRuleEndsTheWalkDeepInLaterStages) {
    struct stop_case {
        int stage;
        int depth;
        const char* expected;
    };
    const stop_case cases[] = {
        // 19 is below half of 40: the walk ends there, the plan of 30 after it included.
        {2, 3, "20 answer_major_attack"},
        {3, 4, "20 answer_major_attack"},
        {1, 3, "20 answer_major_attack, 24 answer_exchange, 29 answer_cover_extra_if_pawn"},
        {2, 2, "20 answer_major_attack, 24 answer_exchange, 29 answer_cover_extra_if_pawn"},
    };
    for (const stop_case& c : cases) {
        ASSERT_TRUE(set_target_node(position, node_setup{.stage = c.stage, .depth = c.depth}));
        set_plans({{20, 40, 91, 95}, {24, 19, 91, 96}, {29, 30, 91, 97}});
        EXPECT_EQ(answered(sente, 10), c.expected) << "stage " << c.stage << " depth " << c.depth;
    }
    // An unanswered plan under half the best ends the walk as well.
    ASSERT_TRUE(set_target_node(position, node_setup{.stage = 2, .depth = 3}));
    set_plans({{20, 40, 91, 95}, {5, 19, 91, 96}, {24, 30, 91, 97}});
    EXPECT_EQ(answered(sente, 10), "20 answer_major_attack");
}

TEST_F(ThreatAnswers, UnansweredCodeLeavesTheWalkGoing) {
    set_plans({{20, 30, 91, 95}, {5, 25, 91, 96}, {24, 20, 91, 97}});
    EXPECT_EQ(answered(sente, 10), "20 answer_major_attack, 24 answer_exchange");
}

// Fork drops of one kind, each against its own pair of pieces (distinct extra squares, so
// every mode is 0), with threshold 0.
TEST_F(ThreatAnswers, ForkDropQuotas) {
    ASSERT_EQ(promo_gain[kind_bishop], 7);
    struct quota_case {
        const char* name;
        int stage;
        int kind;
        std::vector<int> scores;
        int answered;  // how many fork answers
    };
    const std::string a = "3 fork_answer 0";
    const quota_case cases[] = {
        {"rooks: third above half the first", 2, kind_rook, {40, 35, 21, 20}, 3},
        {"rooks: third at half the first", 2, kind_rook, {40, 35, 20, 20}, 2},
        {"rooks: no third in the last stage", 3, kind_rook, {40, 35, 30}, 2},
        // A skipped drop counts: the fourth is never answered, however strong.
        {"rooks: fourth after a skipped third", 2, kind_rook, {40, 35, 15, 30}, 2},
        // Bishops go on from the third: the skipped third does not close the quota.
        {"bishops: fourth after a skipped third", 2, kind_bishop, {40, 35, 15, 30}, 3},
        // Above half the first but not above the bishop's promotion gain.
        {"bishops: third at the promotion gain", 2, kind_bishop, {12, 11, 7}, 2},
        {"bishops: third above it", 2, kind_bishop, {12, 11, 8}, 3},
        {"bishops: no third in the last stage", 3, kind_bishop, {40, 35, 30}, 2},
    };
    for (const quota_case& c : cases) {
        ASSERT_TRUE(set_target_node(position, node_setup{.stage = c.stage, .depth = 2}));
        const int slot = c.kind == kind_rook ? rook_slot() : bishop_slot();
        std::vector<plan_row> plans;
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            plans.push_back({3, c.scores[i], slot, 53, static_cast<int>(61 + i), 0});
        set_plans(plans);
        std::string expected;
        for (int i = 0; i < c.answered; ++i) expected += (i ? ", " : "") + a;
        EXPECT_EQ(answered(sente, 0), expected) << c.name;
    }
    // Board moves and drops of other kinds have no quota.
    set_plans({{3, 40, 91, 95, 61}, {3, 30, 91, 96, 62}, {3, 20, 91, 97, 63}, {3, 20, 91, 98, 64}});
    EXPECT_EQ(answered(sente, 0), a + ", " + a + ", " + a + ", " + a);
}

TEST_F(ThreatAnswers, ForkModes) {
    ASSERT_EQ(promo_gain[kind_rook], 10);
    struct mode_case {
        const char* name;
        std::vector<plan_row> plans;
        const char* expected;
    };
    const int b = bishop_slot(), r = rook_slot();
    const mode_case cases[] = {
        // Three bishop drops reach 55 from the same side: mode 1; the one from 66 is alone.
        {"same-line bishop family",
         {{3, 30, b, 33, 55}, {3, 30, b, 22, 55}, {3, 30, b, 44, 55}, {3, 30, b, 66, 55}},
         "3 fork_answer 1, 3 fork_answer 1, 3 fork_answer 1, 3 fork_answer 0"},
        // 58 and 25 fork the same pair from another file and rank: both mode 2; 28 shares a
        // rank with 58 and a file with 25.
        {"parallel rook drops",
         {{3, 30, r, 58, 55, 53}, {3, 30, r, 25, 55, 53}, {3, 30, r, 28, 55, 53}},
         "3 fork_answer 2, 3 fork_answer 2, 3 fork_answer 0"},
        // The pair must be the same: another extra value is no parallel fork.
        {"parallel needs the same pair",
         {{3, 30, r, 58, 55, 53}, {3, 30, r, 25, 55, 54}},
         "3 fork_answer 0, 3 fork_answer 0"},
        // Five rook forks (drops and the rook on 91): a drop worth no more than the rook's
        // promotion gets mode 1; board moves keep 0.
        {"many rook forks",
         {{3, 11, r, 52, 61},
          {3, 10, r, 53, 62},
          {3, 10, 91, 95, 63},
          {3, 10, 91, 96, 64},
          {3, 10, 91, 97, 65}},
         "3 fork_answer 0, 3 fork_answer 1, 3 fork_answer 0, 3 fork_answer 0, 3 fork_answer 0"},
        // The plan from the empty 11 is stale: four rook forks.
        {"four rook forks",
         {{3, 11, r, 52, 61},
          {3, 10, r, 53, 62},
          {3, 10, 91, 95, 63},
          {3, 10, 11, 96, 64},
          {3, 10, 91, 97, 65}},
         "3 fork_answer 0, 3 fork_answer 0, 3 fork_answer 0, 3 fork_answer 0, 3 fork_answer 0"},
        // A board-move fork is always answered in full.
        {"code 11",
         {{11, 30, b, 33, 55}, {11, 30, b, 22, 55}, {11, 30, b, 44, 55}},
         "11 fork_answer 0, 11 fork_answer 0, 11 fork_answer 0"},
    };
    for (const mode_case& c : cases) {
        set_plans(c.plans);
        EXPECT_EQ(answered(sente, 0), c.expected) << c.name;
    }
}

TEST_F(ThreatAnswers, ForkFamilyCounts) {
    const int b = bishop_slot(), r = rook_slot();
    ASSERT_EQ(cur_board[148], 0);  // a hand slot holding nothing
    struct count_case {
        const char* name;
        std::vector<plan_row> plans;
        int rook_forks;
        int same_line;  // of plan 1
        int parallel;   // of plan 1
    };
    const count_case cases[] = {
        // Only unpromoted rooks count, on the board or in hand, and only reason 3.
        {"rook movers",
         {{3, 9, r, 52, 55}, {3, 9, 91, 95}, {3, 9, 11, 15}, {11, 9, 91, 96}},
         2,
         1,
         0},
        {"stale drop", {{3, 9, 148, 52, 55}, {3, 9, r, 53, 55}}, 1, 0, 0},
        {"board-move rook", {{3, 9, 91, 95, 55}, {3, 9, r, 53, 55}}, 2, 0, 0},
        // Any reason counts in the same-line family, not another kind or another extra square.
        {"same-line family",
         {{3, 9, r, 57, 55}, {20, 9, r, 58, 55}, {3, 9, b, 56, 55}, {3, 9, r, 59, 54}},
         2,
         2,
         0},
        // Targets on no line with X: their steps are both 100, so they count as one family.
        {"off-line targets", {{3, 9, r, 24, 55}, {3, 9, r, 86, 55}}, 2, 2, 1},
        {"parallel needs reason 3", {{3, 9, r, 58, 55, 53}, {20, 9, r, 25, 55, 53}}, 1, 1, 0},
        {"parallel board rook", {{3, 9, r, 58, 55, 53}, {3, 9, 91, 25, 55, 53}}, 2, 1, 1},
    };
    for (const count_case& c : cases) {
        set_plans(c.plans);
        EXPECT_EQ(count_rook_fork_plans(), c.rook_forks) << c.name;
        EXPECT_EQ(count_same_line_forks(1), c.same_line) << c.name;
        EXPECT_EQ(has_parallel_rook_fork(1), c.parallel) << c.name;
    }
    // A dragon is no rook.
    ASSERT_TRUE(set_target_node("4k3+r/9/9/9/9/9/9/9/4K4 b rb 1"));
    set_plans({{3, 9, 11, 15, 55}, {3, 9, rook_slot(), 52, 55}});
    EXPECT_EQ(count_rook_fork_plans(), 1);
    // Indexes outside the list read nothing.
    EXPECT_EQ(count_same_line_forks(0), 0);
    EXPECT_EQ(has_parallel_rook_fork(13), 0);
    EXPECT_EQ(plan_mover_code(3), 0);
}

// Plans whose fields point nowhere (a from beyond the hand slots, an empty hand slot, a target
// off the board) and a count past the list's capacity: the walk reads only the list's twelve
// entries and no byte past the board.
TEST_F(ThreatAnswers, MalformedListStaysInBounds) {
    set_plans({{3, 40, 255, 200, 255, 255}, {3, 30, 148, 0}, {3, 20, 105, 99}, {11, 20, 0, 0}});
    plan_list.count = 255;
    for (int i = 4; i < plan_list_capacity; ++i) plan_list.entry[i] = {91, 95, 10, 20, 0, 0};
    std::string expected = "3 fork_answer 0, 3 fork_answer 0, 3 fork_answer 0, 11 fork_answer 0";
    for (int i = 4; i < plan_list_capacity; ++i) expected += ", 20 answer_major_attack";
    EXPECT_EQ(answered(sente, 0), expected);
}

// Read on its own terms, so that a table edited without the data file (or the reverse) shows.
TEST(AnswerDispatch, TableEqualsItsDataFile) {
    std::ifstream in(test::source_dir() + "/data/engine/threat_answer_dispatch.txt");
    ASSERT_TRUE(in) << "data/engine/threat_answer_dispatch.txt";
    std::map<int, std::string> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        int code = -1;
        std::string name;
        ASSERT_TRUE(row >> code >> name) << line;
        ASSERT_TRUE(expected.emplace(code, name).second) << line;
    }
    EXPECT_EQ(expected.size(), 70u);
    for (int code = 0; code < 256; ++code) {
        const char* name = answer_generator_name(code);
        const auto it = expected.find(code);
        if (it == expected.end())
            EXPECT_EQ(name, nullptr) << "code " << code << " is answered by " << name;
        else
            EXPECT_EQ(name ? name : "(none)", it->second) << "code " << code;
    }
}

// Every answered code reaches its generator through the walk, one plan at a time.
TEST(AnswerDispatch, EveryAnsweredCodeIsDispatched) {
    ASSERT_TRUE(set_target_node(position));
    int dispatched = 0;
    for (int code = 0; code < 256; ++code) {
        set_plans({{code, 30, 91, 95, 55, 53}});
        const char* name = answer_generator_name(code);
        std::string expected = name ? std::to_string(code) + " " + name : "";
        if (code == 3 || code == 11) expected += " 0";
        EXPECT_EQ(answered(sente, 10), expected) << "code " << code;
        dispatched += name != nullptr;
        cur_movlist().count = 0;
    }
    EXPECT_EQ(dispatched, 70);
    plan_list.count = 0;
}

}  // namespace
}  // namespace quendo
