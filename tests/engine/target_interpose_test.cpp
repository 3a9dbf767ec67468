// Interposition against a sliding attacker: the exact candidate lists of small positions, the
// caps of the private table and of the list, and the two-attacker and file rules.
#include <gtest/gtest.h>

#include <string>

#include "plans/target_interpose.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

struct interpose_case {
    const char* name;
    const char* position;
    node_setup node;
    int target;
    int score;
    const char* expected;
};

void run_cases(const interpose_case* begin, const interpose_case* end) {
    for (const interpose_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        ASSERT_TRUE(set_target_node(c->position, c->node));
        capture_list[1].count = 0;
        gen_target_interpose(c->target, c->score, sente, 0, 3);
        EXPECT_EQ(candidates_text(), c->expected);
    }
}

TEST(TargetInterpose, DropsAndBoardMovesOnTheLine) {
    const interpose_case cases[] = {
        // The gote bishop on 22 attacks the rook on 55 across 44 and 33, neither defended:
        // a gold is never dropped on a square without an own defender; a pawn is, at
        // S - 4 * 2 - 2 plus 1 for a pawn.
        {"undefended squares: no gold", "4k4/7b1/9/9/4R4/9/9/9/K8 b G 1", {}, 55, 100, ""},
        {"undefended squares: pawns only",
         "4k4/7b1/9/9/4R4/9/9/9/K8 b GP 1",
         {},
         55,
         100,
         "112 44 91, 112 33 91"},
        // The gold on 45 defends 44 as often as the bishop attacks it: the pawn drop there is
        // stored at exactly S; the gold's own move pays twice its value.
        {"a defended square takes a pawn at S",
         "4k4/7b1/9/9/4RG3/9/9/9/K8 b P 1",
         {},
         55,
         100,
         "111 44 100, 111 33 91, 45 44 60"},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(TargetInterpose, TwoAttackersOnDifferentLines) {
    // The bishop on 55 is attacked along the file by the rook on 51 and along the rank by the
    // rook on 15, and nothing defends it. Deep in the tree one interposition cannot answer both.
    const char* position = "4r3k/9/9/9/4B3r/9/9/9/K8 b P 1";
    ASSERT_TRUE(set_target_node(position, {0, 3, 0}));
    capture_list[1].count = 0;
    gen_target_interpose(55, 100, sente, 0, 3);
    EXPECT_EQ(candidates_text(), "");
    // At the root the score is divided by 4 and the drops are made (one per square, the
    // double attack allows no second): 25 - 8 - 2 + 1.
    ASSERT_TRUE(set_target_node(position));
    gen_target_interpose(55, 100, sente, 0, 3);
    EXPECT_EQ(candidates_text(),
              "111 54 16, 111 53 16, 111 52 16, 111 45 16, 111 35 16, 111 25 16");
    // When the second attacker is a rook that promotes by the capture, the deep node answers.
    ASSERT_TRUE(set_target_node("4r3k/9/9/9/9/9/4B3r/9/K8 b P 1", {0, 3, 0}));
    gen_target_interpose(57, 100, sente, 0, 3);
    EXPECT_NE(candidates_text(), "");
}

TEST(TargetInterpose, NoInterpositionBetweenTwoTargetsOfOneRookOnAFile) {
    // The gote rook on 51 threatens to promote on the empty 57 and 58. Answering the threat
    // to 58 never blocks on 57, between the two targets.
    const char* position = "4r3k/9/9/9/9/9/9/9/K8 b P 1";
    ASSERT_TRUE(set_target_node(position));
    capture_list[1].count = 2;
    capture_list[1].entry[0] = {51, 58, 10, 10};
    capture_list[1].entry[1] = {51, 57, 10, 10};
    gen_target_interpose(58, 100, sente, 0, 1);
    EXPECT_EQ(candidates_text(), "111 56 91, 111 55 91, 111 54 91, 111 53 91, 111 52 91");
    // With the one threat only, 57 is the first interposition square.
    ASSERT_TRUE(set_target_node(position));
    capture_list[1].count = 1;
    gen_target_interpose(58, 100, sente, 0, 1);
    EXPECT_EQ(candidates_text(),
              "111 57 91, 111 56 91, 111 55 91, 111 54 91, 111 53 91, 111 52 91");
}

TEST(TargetInterpose, CollectsAtMost29AndAddsEightAtTheRootFiveDeeper) {
    // The rook on 59 defends every square up to the gote rook on 51, and the side holds one of
    // each kind below the rook: six drops per square. The lance (+3: it would attack the rook)
    // leads; the pawn, on a square defended as often as attacked, stays at S, and the rest
    // follow at S in the order collected. The collection ends at its 29th row, the gold on
    // 54: the lance on 53, which would come sixth, is never seen.
    const char* position = "4r3k/9/9/9/9/9/9/9/K3R4 b PLNSGB 1";
    capture_list[1].count = 0;
    ASSERT_TRUE(set_target_node(position));
    gen_target_interpose(59, 100, sente, 0, 3);
    EXPECT_EQ(candidates_text(),
              "112 58 103, 112 57 103, 112 56 103, 112 55 103, 112 54 103, 111 58 100, "
              "113 58 100, 114 58 100");
    // At ply 3 only three drops per square are stored (a fourth needs a reason), so the table
    // holds every square; five moves are added.
    ASSERT_TRUE(set_target_node(position, {0, 3, 3}));
    gen_target_interpose(59, 100, sente, 0, 3);
    EXPECT_EQ(candidates_text(), "112 58 103, 112 57 103, 112 56 103, 112 55 103, 112 54 103");
}

TEST(TargetInterpose, StaleThreatsAddNothing) {
    const interpose_case cases[] = {
        {"no own king", "4r3k/9/9/9/9/9/9/9/4R4 b P 1", {}, 59, 100, ""},
        {"an enemy piece on the target", "4r3k/9/9/9/9/9/9/9/K3r4 b P 1", {}, 59, 100, ""},
        {"no attacker", "8k/9/9/9/9/9/9/9/K3R4 b P 1", {}, 59, 100, ""},
        {"a wall index", "4r3k/9/9/9/9/9/9/9/K3R4 b P 1", {}, 60, 100, ""},
        // The rook reaches the empty 55 but cannot promote there: no promotion threat.
        {"an empty square without a promotion", "4r3k/9/9/9/9/9/9/9/K8 b P 1", {}, 55, 100, ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace quendo
