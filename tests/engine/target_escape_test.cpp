// The escape generator: the corner-lance refusals, the stop rule and the scoring of a few
// destinations, each on a small position with the exact list.
#include <gtest/gtest.h>

#include <string>

#include "plans/target_generators.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

struct escape_case {
    const char* name;
    const char* position;
    node_setup node;
    int attacker;
    int target;
    int score;
    int side;
    int result;
    const char* expected;
};

void run(const escape_case& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(set_target_node(c.position, c.node));
    EXPECT_EQ(gen_target_escape(c.attacker, c.target, c.score, c.side, 1), c.result);
    EXPECT_EQ(candidates_text(), c.expected);
}

TEST(TargetEscape, CornerLanceStays) {
    const escape_case cases[] = {
        // The gold on 89 attacks the lance on 99; the pawn on 97 leaves 98 one guard and the
        // gold holds 88.
        {"sente lance on 99", "4k4/9/9/9/9/9/P8/9/Lg2K4 b - 1", {}, 89, 99, 40, sente, 0, ""},
        {"gote lance on 11", "4k2Gl/9/8p/9/9/9/9/9/4K4 w - 1", {}, 21, 11, 40, gote, 0, ""},
        // Without the pawn the lance runs up the file, but not to 98, which the gold follows
        // while it holds 88.
        {"without the pawn the lance runs",
         "4k4/9/9/9/9/9/9/9/Lg2K4 b - 1",
         {},
         89,
         99,
         40,
         sente,
         7,
         "99 221 45, 99 93 44, 99 220 45, 99 92 44, 99 219 45, 99 97 40, 99 96 40, 99 95 40, "
         "99 94 40"},
    };
    for (const escape_case& c : cases) run(c);
}

TEST(TargetEscape, StopRuleNeedsHalfTheBest) {
    // The rook on 29, attacked by the knight on 17, has nine empty destinations of equal
    // priority: all are added at ply 3 and depth 4. With a knight to take on 25 the others
    // fall below half of the capture and only the first three (four at depth 1) go in.
    const char* nine = "k8/9/9/7G1/9/9/8n/9/K1G4R1 b - 1";
    const char* capture = "k8/9/9/7G1/7n1/9/8n/9/K1G4R1 b - 1";
    const escape_case cases[] = {
        {"nine equal",
         nine,
         {.ply = 3, .depth = 4},
         17,
         29,
         40,
         sente,
         9,
         "29 39 40, 29 49 40, 29 59 40, 29 69 40, 29 28 40, 29 27 40, 29 26 40, 29 25 40, "
         "29 19 40"},
        {"a capture ahead, depth 4",
         capture,
         {.ply = 3, .depth = 4},
         17,
         29,
         40,
         sente,
         9,
         "29 25 96, 29 39 40, 29 49 40"},
        {"a capture ahead, depth 1",
         capture,
         {.ply = 3, .depth = 1},
         17,
         29,
         40,
         sente,
         9,
         "29 25 96, 29 39 40, 29 49 40, 29 59 40"},
    };
    for (const escape_case& c : cases) run(c);
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

TEST(TargetEscape, StraightAwayFromARookNeedsTwoDefenders) {
    // The gote rook on 51 attacks the rook on 55 down the file; 56 lies one step straight away
    // from it, where the rook would still stand on the attacker's line. The pawns on 45 and 65
    // keep the list to the file; the squares towards the attacker are all held by it.
    const escape_case cases[] = {
        {"56 defended once: skipped",
         "4r3k/9/9/9/3PRP3/9/9/9/K8 b - 1",
         {},
         51,
         55,
         40,
         sente,
         3,
         "55 57 40, 55 58 40, 55 59 40"},
        {"56 defended twice: d",
         "4r3k/9/9/9/3PRP3/9/4G4/9/K8 b - 1",
         {},
         51,
         55,
         40,
         sente,
         1,
         "55 56 40"},
    };
    for (const escape_case& c : cases) run(c);
}

}  // namespace
}  // namespace quendo
