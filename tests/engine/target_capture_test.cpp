// The capturing target generators: taking the attacker, counter-captures and the pawn drops
// guarded by a threatened knight or silver, each on a small position with the exact list.
#include <gtest/gtest.h>

#include <string>

#include "plans/target_generators.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

struct exchange_case {
    const char* name;
    const char* position;
    int target;
    int score;
    int result;
    const char* expected;
};

TEST(TargetExchange, ThreatenedPieceTakesItsAttacker) {
    const exchange_case cases[] = {
        // The rook on 55 takes the free silver on 54 and threatens nothing else: the capture
        // is doubled twice over into 2(S + 4 * 18) and the rook's escape is a clean one.
        {"rook takes a lone silver", "4k4/9/9/4s4/4R4/9/9/9/K8 b - 1", 55, 20, 1, "55 54 184"},
        // A gote lance behind the silver defends it: the exchange can be answered.
        {"a lance behind the silver", "4k4/9/4l4/4s4/4R4/9/9/9/K8 b - 1", 55, 20, 0, "55 54 10"},
        // A gote rook behind the threatened rook (held by a gold) takes back along the line.
        {"a rook behind the threatened rook", "4k4/9/9/4s4/4R4/9/9/4r4/K3g4 b - 1", 55, 20, 0,
         "55 54 184, 55 58 84"},
        // A pawn is too small a prize to call the rook safe.
        {"rook takes a lone pawn", "4k4/9/9/4p4/4R4/9/9/9/K8 b - 1", 55, 20, 0, "55 54 56"},
        {"no own king: nothing", "4k4/9/9/4s4/4R4/9/9/9/9 b - 1", 55, 20, 0, ""},
        // An empty T counts only where an attacker may promote on it: the gote silver on 54
        // reaches 55 but cannot promote there.
        {"an empty square without a promotion: nothing", "4k4/9/9/4s4/9/9/9/9/K8 b - 1", 55, 20, 0,
         ""},
        // The gote silver on 56 threatens to promote on the empty 57: the rook on 59 takes it.
        {"a promotion threat on an empty square", "4k4/9/9/9/9/4s4/9/9/K3R4 b - 1", 57, 20, 0,
         "59 56 92"},
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        EXPECT_EQ(gen_target_exchange(c.target, c.score, sente), c.result);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(TargetExchange, RaisesThreatMaxToAQuarterOfTheSmallerScore) {
    ASSERT_TRUE(set_target_node("4k4/9/9/4s4/4R4/9/9/9/K8 b - 1"));
    gen_target_exchange(55, 20, sente);
    EXPECT_EQ(threat_max, 5);
}

TEST(TargetExchange, LoneDefenderWorthMoreIsTakenFirst) {
    // The gote knight on 54 threatens the silver on 46; the rook on 59 is its only attacker
    // and the gold on 53 its only defender, worth more than the silver: the bishop on 86
    // takes the gold first. A silver in its place is worth no more than ours and stays.
    ASSERT_TRUE(set_target_node("8k/9/4g4/4n4/9/1B3S3/9/9/K3R4 b - 1"));
    gen_target_exchange(46, 40, sente);
    EXPECT_EQ(candidates_text(), "86 181 41, 86 53 40, 59 54 0");
    ASSERT_TRUE(set_target_node("8k/9/4s4/4n4/9/1B3S3/9/9/K3R4 b - 1"));
    gen_target_exchange(46, 40, sente);
    EXPECT_EQ(candidates_text(), "59 54 0");
}

TEST(GuardedPawnStrike, KnightOn77TriesBothJumpSquares) {
    const struct {
        const char* name;
        const char* position;
        const char* expected;
    } cases[] = {
        // A gote silver in front of 65, a pawn in front of 85: only 65 is struck.
        {"silver in front of 65", "4k4/9/9/1p1s5/9/9/2N6/9/K8 b P 1", "111 65 40"},
        {"both fronts hold pieces", "4k4/9/9/1g1s5/9/9/2N6/9/K8 b P 1", "111 65 40, 111 85 40"},
        {"a pawn of our own in file 6 blocks 65", "4k4/9/9/1g1s5/9/3P5/2N6/9/K8 b P 1",
         "111 85 40"},
        {"no pawn in hand", "4k4/9/9/1g1s5/9/9/2N6/9/K8 b G 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        gen_guarded_pawn_strike(0, 77, 40, sente);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(GuardedPawnStrike, GoteSilverUsesItsOwnForwardSquares) {
    // The mirror of a sente silver on 55 with enemy pieces in front of 54, 64 and 44.
    ASSERT_TRUE(set_target_node("k8/9/9/9/4s4/9/3SGB3/9/8K w p 1"));
    gen_guarded_pawn_strike(0, 55, 30, gote);
    EXPECT_EQ(candidates_text(), "111 56 30, 111 46 30, 111 66 30");
}

TEST(CounterCapture, ExpendableLanceAddsNothing) {
    // The lance on 19 is threatened by the gold on 29; the silver it protects could take the
    // gold. In stage 2 the lance (back rank, six files from its king) is expendable.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/8S/2K4gL b - 1", {.stage = 1}));
    EXPECT_FALSE(is_expendable_lance_knight(19));
    gen_counter_capture(29, 19, 40, sente);
    EXPECT_EQ(candidates_text(), "18 29 22");
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/8S/2K4gL b - 1", {.stage = 2}));
    EXPECT_TRUE(is_expendable_lance_knight(19));
    EXPECT_EQ(gen_counter_capture(29, 19, 40, sente), 0);
    EXPECT_EQ(candidates_text(), "");
}

TEST(CounterCapture, PawnBehindTheSilverThatHoldsTheEscapeSquares) {
    // The gold on 57, attacked by the knight on 65, could go to 56 and 46, each held once by
    // the silver on 45: a pawn on 46 attacks that silver. Proposed from both squares, the drop
    // is listed once with both priorities.
    ASSERT_TRUE(set_target_node("8k/9/9/9/3n1s3/9/4G4/9/K8 b P 1"));
    gen_counter_capture(65, 57, 40, sente);
    EXPECT_EQ(candidates_text(), "111 46 80");
}

}  // namespace
}  // namespace quendo
