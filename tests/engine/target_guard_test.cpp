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

}  // namespace
}  // namespace quendo
