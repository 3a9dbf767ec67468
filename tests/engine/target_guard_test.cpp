// The guard generator: the early refusals, the score threshold of the attack-square list,
// the bonus for a guard that also covers the second threat, and the walks behind a defender.
#include <gtest/gtest.h>

#include <string>

#include "plans/target_generators.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

// The opponent's capture list: the threat itself and a second one of the given net gain.
void set_threats(int a, int t, int net, int a2, int t2, int net2) {
    capture_list[1].count = 2;
    capture_list[1].entry[0] =
        capture_entry{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(t),
                      static_cast<std::int16_t>(net), 0};
    capture_list[1].entry[1] =
        capture_entry{static_cast<std::uint8_t>(a2), static_cast<std::uint8_t>(t2),
                      static_cast<std::int16_t>(net2), 0};
}

TEST(TargetGuard, SecondTargetBonusAndTheScoreThreshold) {
    // The gold on 54 attacks the silver on 55; gold drops on 56, 66 and 46 score 50, on 65
    // and 45 (held by the enemy gold) 30. A gold on 66 or 65 also reaches the pawn on 75,
    // the second threat: its net gain lifts them. At 40 the drop on 65 is kept with
    // w = 4 * 40 - 200 + S; at 39 the list ends before it.
    const char* position = "8k/9/9/4g4/4S4/9/9/9/K8 b G 1";
    const struct {
        int second_net;
        const char* expected;
    } cases[] = {
        {10, "111 66 100, 111 56 60, 111 46 60, 111 65 20"},
        {9, "111 66 96, 111 56 60, 111 46 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second_net);
        ASSERT_TRUE(set_target_node(position));
        set_threats(54, 55, 18, 64, 75, c.second_net);
        gen_target_guard(54, 55, 60, sente, 1);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(TargetGuard, EarlyRefusals) {
    const struct {
        const char* name;
        const char* position;
        node_setup node;
        int attacker;
        int target;
    } cases[] = {
        {"a silver attacked by a pawn that cannot promote, stage 1",
         "8k/9/9/4p4/4S4/9/9/9/K8 b G 1",
         {.stage = 1},
         54,
         55},
        {"a bishop attacked by a promoted pawn at ply 2",
         "8k/9/9/4+p4/4B4/9/9/9/K8 b G 1",
         {.ply = 2},
         54,
         55},
        {"the king itself", "8k/9/9/4g4/4K4/9/9/9/9 b G 1", {}, 54, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position, c.node));
        capture_list[1].count = 0;
        EXPECT_EQ(gen_target_guard(c.attacker, c.target, 60, sente, 1), 0);
        EXPECT_EQ(candidates_text(), "");
    }
}

TEST(TargetGuard, WalkBehindDefenderStopsAtTheFirstPiece) {
    const struct {
        const char* name;
        const char* position;
        const char* expected;
    } cases[] = {
        // Rook drops on rank 5 guard 55 directly; 57 to 59 lie behind the gold on 56; 52
        // and 51 behind the attacking gold (53 is its own square of attack).
        {"an open file", "8k/9/9/4g4/4S4/4G4/9/9/K8 b R 1",
         "111 35 26, 111 25 26, 111 15 26, 111 75 26, 111 85 26, 111 95 26, 111 57 30, "
         "111 58 30, 111 59 30, 111 52 30, 111 51 30"},
        {"a piece on 58", "8k/9/9/4g4/4S4/4G4/9/4N4/K8 b R 1",
         "111 35 26, 111 25 26, 111 15 26, 111 75 26, 111 85 26, 111 95 26, 111 57 30, "
         "111 52 30, 111 51 30"},
        // The gold on 65 defends along rank 5: the walk runs 75, 85, 95.
        {"a walk along the rank", "8k/9/9/4g4/3GS4/9/9/9/K8 b R 1",
         "111 35 26, 111 25 26, 111 15 26, 111 56 26, 111 57 26, 111 58 26, 111 59 26, "
         "111 75 30, 111 85 30, 111 95 30, 111 52 30, 111 51 30"},
        {"an enemy pawn guards 75", "8k/9/9/2p1g4/3GS4/9/9/9/K8 b R 1",
         "111 35 26, 111 25 26, 111 15 26, 111 56 26, 111 57 26, 111 58 26, 111 59 26, "
         "111 85 30, 111 95 30, 111 52 30, 111 51 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position));
        capture_list[1].count = 0;
        gen_target_guard(54, 55, 60, sente, 1);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

// An empty T is the square an enemy piece threatens to promote on. Each case pairs a fixture
// with one that differs only where the rule looks, so the list shows what the rule changed.
TEST(TargetGuard, PromotionThreatOnAnEmptySquare) {
    const struct {
        const char* name;
        const char* position;
        node_setup node;
        int attacker;
        int target;
        const char* expected;
    } cases[] = {
        // The gote pawn on 56 would promote on 57. From stage 2 the pawn stepping to 58 gains
        // 10 on its score (4 * 10 on the priority).
        {"pawn step, stage 1",
         "8k/9/9/9/9/4p4/9/9/K3P4 b G 1",
         {.stage = 1},
         56,
         57,
         "59 58 60, 111 58 59, 111 68 59, 111 48 59, 111 47 59, 111 67 59"},
        {"pawn step, stage 2",
         "8k/9/9/9/9/4p4/9/9/K3P4 b G 1",
         {.stage = 2},
         56,
         57,
         "59 58 100, 111 68 59, 111 67 59, 111 58 55, 111 47 51, 111 48 51"},
        // Both kings far away: the gold drop behind T gives way to the pawn drop there while
        // a pawn can be dropped in that file; with one of ours already in the file it stays.
        {"gold behind T, pawn in hand",
         "K7k/9/9/9/9/4p4/9/9/9 b GP 1",
         {.stage = 2},
         56,
         57,
         "112 58 80, 111 47 47, 111 67 47, 111 68 43, 111 48 43"},
        {"gold behind T, no pawn in hand",
         "K7k/9/9/9/9/4p4/9/9/9 b G 1",
         {.stage = 2},
         56,
         57,
         "111 47 47, 111 67 47, 111 48 43, 111 58 43, 111 68 43"},
        {"gold behind T, a pawn in the file",
         "K7k/9/9/9/9/4p4/9/9/4P4 b GP 1",
         {.stage = 2},
         56,
         57,
         "59 58 100, 111 47 47, 111 67 47, 111 48 43, 111 58 43, 111 68 43"},
        // A bishop promoting on 58: in stage 3 gold drops five or more squares from both kings
        // (49, 48) are worth nothing.
        {"bishop, stage 2",
         "8k/9/9/9/9/6b2/9/9/K8 b G 1",
         {.stage = 2},
         36,
         58,
         "111 68 59, 111 57 55, 111 59 55, 111 49 51, 111 48 51"},
        {"bishop, stage 3",
         "8k/9/9/9/9/6b2/9/9/K8 b G 1",
         {.stage = 3},
         36,
         58,
         "111 68 59, 111 57 55, 111 59 55"},
        // A knight drop against a pawn's promotion is skipped while the enemy holds a pawn.
        {"knight drop",
         "8k/9/9/9/9/4p4/9/9/K8 b N 1",
         {.stage = 2},
         56,
         57,
         "111 49 60, 111 69 60"},
        {"knight drop, enemy holds a pawn",
         "8k/9/9/9/9/4p4/9/9/K8 b Np 1",
         {.stage = 2},
         56,
         57,
         ""},
        // No longer a promotion threat: the pawn on 55 does not reach 57.
        {"stale: the attacker does not reach T",
         "8k/9/9/9/4p4/9/9/9/K8 b G 1",
         {.stage = 2},
         55,
         57,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position, c.node));
        capture_list[1].count = 0;
        gen_target_guard(c.attacker, c.target, 60, sente, 1);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

// A rook whose capture list also holds a second empty square beyond T on the same line (the
// file or the rank note): pieces that do not hold the line are dropped. The control entry has
// the same second target from another attacker, so the second-target bonus is the same.
TEST(TargetGuard, LineNotesOfARookThreateningTwoEmptySquares) {
    const struct {
        const char* name;
        const char* position;
        int attacker;
        int target;
        int second_attacker;
        int second_target;
        const char* expected;
    } cases[] = {
        // Rank 7: the bishop drop on 75 goes.
        {"rank note", "8k/9/9/9/9/9/r8/9/K8 b GSBNL 1", 97, 57, 97, 47,
         "112 58 75, 111 58 75, 112 48 71, 111 48 71, 114 49 60, 112 66 59, 114 69 60, "
         "111 68 59"},
        {"rank control", "8k/9/9/9/9/9/r8/9/K8 b GSBNL 1", 97, 57, 11, 47,
         "112 58 75, 111 58 75, 112 48 71, 111 48 71, 113 75 67, 114 49 60, 112 66 59, "
         "114 69 60"},
        // File 5: bishop drops, the knight drop and the silver drop on 46 (five files from the
        // king) go.
        {"file note", "8k/9/9/9/4r4/9/9/9/K8 b GSBNL 1", 55, 57, 55, 58,
         "112 66 79, 111 68 79, 111 48 71, 111 67 59, 112 68 59, 111 47 51"},
        {"file control", "8k/9/9/9/4r4/9/9/9/K8 b GSBNL 1", 55, 57, 11, 58,
         "112 66 79, 111 68 79, 112 46 71, 111 48 71, 113 46 67, 113 66 67, 114 49 60, "
         "111 67 59"},
        // A lance dropped on the back rank, or on rank 8 with an empty, unguarded square behind.
        {"file note, lance", "8k/9/9/9/4r4/9/9/9/K8 b L 1", 55, 57, 55, 58, ""},
        {"file control, lance", "8k/9/9/9/4r4/9/9/9/K8 b L 1", 55, 57, 11, 58,
         "111 59 52, 111 58 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position, {.stage = 2}));
        capture_list[1].count = 2;
        capture_list[1].entry[0] = capture_entry{static_cast<std::uint8_t>(c.attacker),
                                                 static_cast<std::uint8_t>(c.target), 10, 0};
        capture_list[1].entry[1] = capture_entry{static_cast<std::uint8_t>(c.second_attacker),
                                                 static_cast<std::uint8_t>(c.second_target), 5, 0};
        gen_target_guard(c.attacker, c.target, 60, sente, 1);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

}  // namespace
}  // namespace quendo
