// The indirect answers to a threat: pinning the attacker, the bishop fork, attacking the
// attacker's only defender, the overloaded defender and the knight beside a promoting pawn, on
// small positions.
#include <gtest/gtest.h>

#include <string>

#include "plans/target_counter.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

TEST(PinAttacker, DropsOnTheLineFromWhatStandsBehindTheAttacker) {
    struct pin_case {
        const char* name;
        const char* position;
        const char* expected;
    };
    const pin_case cases[] = {
        // The gote gold on 44 takes the silver on 45. Behind it on the diagonal stands the
        // enemy king on 22: bishops are dropped on 66, 77 and 88 (55 the gold attacks; the own
        // king ends the line), priority min(4 * 200, S) = S. On the file behind it stands an
        // undefended pawn on 74: rooks on 24 and 14 at 4 * value(pawn).
        {"the king and a free pawn", "9/7k1/9/2p2g3/5S3/9/9/9/K8 b BR 1",
         "111 66 40, 111 77 40, 111 88 40, 112 24 8, 112 14 8"},
        // With the own king on 46 the capture gives check: only the line to the enemy king
        // counts, now open to the board's edge.
        {"a checking capture: the king only", "9/7k1/9/2p2g3/5S3/5K3/9/9/9 b BR 1",
         "111 66 40, 111 77 40, 111 88 40, 111 99 40"},
    };
    for (const pin_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        gen_pin_attacker(44, 45, 40, sente);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(MajorTargetReply, ChecksThatPullTheKingOffItsGuard) {
    struct major_case {
        const char* name;
        const char* position;
        const char* expected;
    };
    const major_case cases[] = {
        // The rook on 55 faces the gold on 54 that only the king on 53 guards. The gold drops
        // beside the gold (64, 44) are refused, both squares guarded twice; a gold on 52 checks
        // from a square the king alone guards and from which it no longer guards 54:
        // value(gold) + S - value(gold).
        {"a gold guarded by its king", "9/9/4k4/4g4/4R4/9/9/9/K8 b G 1", "111 52 40"},
        {"no silver, gold or bishop in hand", "9/9/4k4/4g4/4R4/9/9/9/K8 b N 1", ""},
        // A pawn is not worth pulling the king away for.
        {"a pawn guarded by its king", "9/9/4k4/4p4/4R4/9/9/9/K8 b G 1", ""},
    };
    for (const major_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        gen_major_target_reply(55, 40, sente);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(DiscoveredCounter, BlocksTheLinePinningTheDefender) {
    // The gold on 88 guards the silver on 97 but is pinned to the king by the bishop on 55.
    // A drop on 77, which the gold still covers along the pin line, frees it; on 66 the side
    // has nothing. The rook is worth more than the bishop that could take it there.
    ASSERT_TRUE(set_target_node("8k/9/9/9/4b4/p8/S8/1G7/K8 b RP 1"));
    gen_discovered_counter(96, 97, 40, sente);
    EXPECT_EQ(candidates_text(), "112 77 40");
}

TEST(BishopForkDrop, DropsWhereTheDiagonalsOfAttackerAndKingCross) {
    // The gote rook on 46 attacks the gold on 47 and is defended by the lance on 41. With the
    // king on 22 the diagonals cross on 55 and 13; 13 is next to the king.
    ASSERT_TRUE(set_target_node("5l3/7k1/9/9/9/5r3/5G3/9/K8 b B 1"));
    gen_bishop_fork_drop(46, 47, 40, sente);
    EXPECT_EQ(candidates_text(), "111 55 40");
    // The king on 12 stands on a square of the other colour: no bishop reaches both.
    ASSERT_TRUE(set_target_node("5l3/8k/9/9/9/5r3/5G3/9/K8 b B 1"));
    gen_bishop_fork_drop(46, 47, 40, sente);
    EXPECT_EQ(candidates_text(), "");
}

TEST(AttackAttackerDefender, AtMostFiveAndOnlyNearFullWidth) {
    // The gote pawn on 56 attacks the silver on 57; the gold on 55 is its only defender, and
    // the side has many drops that attack the gold.
    const char* position = "4k4/9/9/9/4g4/4p4/4S4/9/K8 b GSNLP 1";
    ASSERT_TRUE(set_target_node(position));
    search_level = 0;
    gen_attack_attacker_defender(56, 57, 20, sente);
    EXPECT_EQ(cur_movlist().count, 5) << candidates_text();
    ASSERT_TRUE(set_target_node(position, {0, 0, full_width_depth[0] + 2}));
    search_level = 0;
    gen_attack_attacker_defender(56, 57, 20, sente);
    EXPECT_EQ(candidates_text(), "");
}

TEST(KnightVsPawnPush, MovesTheKnightBesideTheSquareOfPromotion) {
    // The gote pawn on 56 promotes on 57, next to the knight on 67.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/4p4/3N5/9/K8 b - 1"));
    gen_knight_vs_pawn_push(56, 57, 20, sente);
    EXPECT_EQ(candidates_text(), "67 75 20, 67 55 20");
    // A piece on 57: not a promotion push.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/4p4/3NS4/9/K8 b - 1"));
    gen_knight_vs_pawn_push(56, 57, 20, sente);
    EXPECT_EQ(candidates_text(), "");
    // A stale threat: the pawn on 55 no longer reaches the empty 57.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/4p4/9/3N5/9/K8 b - 1"));
    gen_knight_vs_pawn_push(55, 57, 20, sente);
    EXPECT_EQ(candidates_text(), "");
}

TEST(ForkReply, SafeMovesToWhatTheFirstDefenderAlsoDefends) {
    const struct {
        const char* name;
        const char* position;
        int attacker;
        int target;
        const char* expected;
    } cases[] = {
        // The silver on 44 defends the gold on 55 (attacked by the pawn on 54) and the gold on
        // 35 (attacked by the silver on 34): two gold drops that guard 35 (the limit).
        {"an overloaded defender", "8k/9/9/4pSs2/4G1G2/9/9/9/K8 b G 1", 54, 55,
         "111 36 40, 111 46 40"},
        // Nothing attacks the gold on 35.
        {"the defender guards nothing else", "8k/9/9/4pS3/4G1G2/9/9/9/K8 b G 1", 54, 55, ""},
        {"no defender of T", "8k/9/9/4p1s2/4G1G2/9/9/9/K8 b G 1", 54, 55, ""},
        // The pawn on 56 threatens to promote on the empty 57; the silver on 46 guards 57
        // and the gold on 35.
        {"a promotion threat on an empty T", "8k/9/9/6s2/6G2/4pS3/9/9/K8 b G 1", 56, 57,
         "111 36 40, 111 26 40"},
        {"stale: the pawn cannot reach T", "8k/9/9/6s2/6G2/4pS3/9/9/K8 b G 1", 56, 58, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        gen_fork_reply(c.attacker, c.target, 40, sente);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

}  // namespace
}  // namespace quendo
