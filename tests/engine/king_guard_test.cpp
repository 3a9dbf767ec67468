// The king guard: the hub's depth gates, the neighbour measures, each rule built so far on a
// small position, and the mirror / no-mutation / validity properties over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/guard_measures.h"
#include "movegen/king_guard.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

// The king guard's context for the side, as the hub sets it, on an empty list.
bool king_guard_set_guard_node(const std::string& sfen, node_setup n, int side = sente) {
    if (!set_target_node(sfen, n)) return false;
    best_gain = 0;
    guard_trace_on = false;
    gen_king_guard(side);
    cur_movlist().count = 0;
    return true;
}

// The expected list with "P" and "L" standing for the hand slots of the guarded side's pawn
// and lance, and "V" for the base value of a silver.
std::string king_guard_with_drops(std::string text) {
    const struct {
        char letter;
        int value;
    } names[] = {{'P', hand_slot(guard_context.guard_index, kind_pawn)},
                 {'L', hand_slot(guard_context.guard_index, kind_lance)},
                 {'V', base_value[kind_silver]}};
    for (const auto& n : names)
        for (std::size_t at = text.find(n.letter); at != std::string::npos;
             at = text.find(n.letter))
            text.replace(at, 1, std::to_string(n.value));
    return text;
}

TEST(KingGuard, DepthGatesTheRules) {
    // A sente king alone with a pawn in hand: the trace shows which rules the hub ran.
    const std::vector<std::string_view> first_two = {"guard_pawn_vs_front_attackers",
                                                     "guard_king_step_out"};
    std::vector<std::string_view> up_to_step_five = first_two;
    for (std::string_view rule :
         {"guard_pinned_pieces", "guard_castle_corner_steps", "guard_make_king_room",
          "guard_pawn_behind_pawn_attack", "guard_knight_and_front", "guard_block_attack_lines",
          "guard_defender_line_drops"})
        up_to_step_five.push_back(rule);
    // At depth 2 the forked-target pile-on joins after the pinned pieces, and the rules for
    // lines follow; the camp rules wait for ply 0 and a small swing, the edge pawns for depth 1.
    std::vector<std::string_view> at_depth_two = up_to_step_five;
    at_depth_two.insert(at_depth_two.begin() + 3, "guard_pile_on_forked_target");
    const std::vector<std::string_view> last_rules = {"guard_endgame_neighbours",
                                                      "guard_attacked_near_guard",
                                                      "guard_corner_exit_drop",
                                                      "guard_silver_escape_from_gold",
                                                      "guard_capture_neighbour_attackers",
                                                      "guard_bishop_pin_lines",
                                                      "guard_drop_next_to_king",
                                                      "guard_front_cover_of_guards",
                                                      "guard_silver_drop_vs_knight",
                                                      "guard_bring_guards_closer",
                                                      "guard_rook_side_shift",
                                                      "guard_pawn_drop_before_rook_file"};
    std::vector<std::string_view> at_depth_one = at_depth_two;
    for (std::string_view rule :
         {"guard_rook_file_entry", "guard_cover_attacked_neighbours", "guard_slider_interpositions",
          "guard_camp_against_bishop_drop", "guard_rook_sortie", "guard_major_piece_moves"})
        at_depth_one.push_back(rule);
    at_depth_two = at_depth_one;
    at_depth_one.push_back("guard_edge_pawn_fronts");
    at_depth_one.insert(at_depth_one.end(), last_rules.begin(), last_rules.end());
    at_depth_two.insert(at_depth_two.end(), last_rules.begin(), last_rules.end());
    const struct {
        int depth;
        std::vector<std::string_view> rules;
    } cases[] = {{6, first_two},    {4, first_two},    {3, up_to_step_five},
                 {2, at_depth_two}, {1, at_depth_one}, {0, at_depth_one}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/9/4K4 b P 1", {.stage = 2, .depth = c.depth}));
        guard_trace_on = true;
        gen_king_guard(sente);
        guard_trace_on = false;
        EXPECT_EQ(guard_trace, c.rules);
    }
    // Without the guarded king on the board no rule runs.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/9/9 b P 1", {.stage = 2}));
    guard_trace_on = true;
    EXPECT_EQ(gen_king_guard(sente), 0);
    guard_trace_on = false;
    EXPECT_TRUE(guard_trace.empty());
    EXPECT_EQ(guard_context.guard_king_sq, 0);
}

TEST(KingGuard, NeighbourMeasures) {
    // Sente king in the corner on 99: three neighbours at most. The gote rook on 97 takes
    // 98, the gote pawn on 88 is free (a piece of the other side), the gold on 89 is not.
    ASSERT_TRUE(king_guard_set_guard_node("k8/9/9/9/9/9/r8/1p7/KG7 b - 1", {}));
    EXPECT_EQ(count_free_king_neighbours(sente, 99), 1);
    EXPECT_EQ(guard_context.guard_free_neighbours, 1);
    EXPECT_EQ(count_free_king_neighbours(sente, 11), 3);
    EXPECT_EQ(count_free_king_neighbours(sente, 55), 8);
    // Gote attacks 98 (rook) and 89 (pawn) once each; sente holds 98 twice (king and gold),
    // so only 89 is a weak neighbour.
    EXPECT_EQ(sum_attacks_around(99, sente), 2);
    EXPECT_EQ(sum_weak_attacks_around(99, sente), 1);
    // The pawn hits the gold on 89: one attacker against the king's one defence.
    EXPECT_EQ(guard_square_unsafe(99, 89), 1);
    EXPECT_EQ(guard_square_unsafe(99, 55), 0);
}

TEST(KingGuard, PawnAgainstFrontAttackers) {
    // King on 58. Rook on 55 two squares ahead of the neighbour 57: the pawn goes next to
    // the rook on 56, which the gold on 47 defends (20). A gote pawn on 46 hits the
    // neighbour 47: a pawn behind it on 48 guards it (10). No pawn in the file, no drop.
    const struct {
        const char* name;
        const char* position;
        node_setup node;
        const char* expected;
    } cases[] = {
        {"rook ahead", "4k4/9/9/9/4r4/9/5G3/4K4/9 b P 1", {}, "P 56 20"},
        {"rook ahead, 56 undefended", "4k4/9/9/9/4r4/9/9/4K4/9 b P 1", {}, ""},
        {"pawn on a neighbour", "4k4/9/9/9/9/5p3/9/4K4/9 b P 1", {}, "P 48 10"},
        {"too deep", "4k4/9/9/9/4r4/9/5G3/4K4/9 b P 1", {.depth = 6}, ""},
        {"pawn in the file", "4k4/9/9/9/4r4/9/5G3/4K4/4P4 b P 1", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(c.position, c.node));
        guard_pawn_vs_front_attackers();
        EXPECT_EQ(candidates_text(), king_guard_with_drops(c.expected));
    }
}

TEST(KingGuard, KingStepOut) {
    // Sente king on 59, gote golds on 47, 67 and 37: the weak neighbours 48 (2), 58 (2) and
    // 68 (1) sum to 5, so the priority is 35; 69 has fewer attacks around it than that, 49
    // (next to 48 and 38) has not and is no roomier.
    const char* pressed = "4k4/9/9/9/9/9/3g1gg2/9/4K4 b - 1";
    const struct {
        const char* name;
        const char* position;
        node_setup node;
        const char* expected;
    } cases[] = {
        {"weak neighbours under fire", pressed, {.stage = 2}, "59 69 35"},
        {"stage 1 never", pressed, {.stage = 1}, ""},
        {"stage 2 deeper than 4", pressed, {.stage = 2, .depth = 5}, ""},
        {"stage 3 at depth 5", pressed, {.stage = 3, .depth = 5}, "59 69 35"},
        {"no attack at all, ply 0", "4k4/9/9/9/9/9/9/9/4K4 b - 1", {.stage = 2}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(c.position, c.node));
        guard_king_step_out();
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(KingGuard, CastleCornerSteps) {
    const struct {
        const char* name;
        const char* position;
        int side;
        node_setup node;
        const char* expected;
    } cases[] = {
        {"sente 79 to 88 behind the gold on 78",
         "4k4/9/9/9/9/9/9/2G6/2K6 b - 1",
         sente,
         {},
         "79 88 3"},
        {"sente 49 to 39, 28 unattacked", "4k4/9/9/9/9/9/9/6S2/5K3 b - 1", sente, {}, "49 39 3"},
        {"gote 42 to 31, the mirror", "9/5ks2/9/9/9/9/9/9/4K4 w - 1", gote, {}, "42 31 3"},
        {"gote 71 to 82", "2k6/2g6/9/9/9/9/9/9/4K4 w - 1", gote, {}, "71 82 3"},
        {"no gold or silver", "4k4/9/9/9/9/9/9/2N6/2K6 b - 1", sente, {}, ""},
        {"corner attacked", "4k4/9/9/9/9/1p7/9/2G6/2K6 b - 1", sente, {}, ""},
        {"too deep", "4k4/9/9/9/9/9/9/2G6/2K6 b - 1", sente, {.depth = 2}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(c.position, c.node, c.side));
        guard_castle_corner_steps();
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(KingGuard, PawnBehindPawnAttack) {
    // The gote pawn on 46 hits the empty neighbour 47 of the king on 58: a pawn on 48.
    const char* position = "4k4/9/9/9/9/5p3/9/4K4/9 b P 1";
    const struct {
        const char* name;
        node_setup node;
        const char* expected;
    } cases[] = {
        {"stage 2", {.stage = 2}, "P 48 10"},
        {"stage 3", {.stage = 3}, "P 48 15"},
        {"ply 2", {.stage = 2, .ply = 2}, "P 48 10"},
        {"ply 3", {.stage = 2, .ply = 3}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(position, c.node));
        guard_pawn_behind_pawn_attack();
        EXPECT_EQ(candidates_text(), king_guard_with_drops(c.expected));
    }
    // A pawn of the side already in the file (48's file 4 on 49): no second pawn.
    ASSERT_TRUE(king_guard_set_guard_node("4k4/9/9/9/9/5p3/9/4K4/5P3 b P 1", {}));
    guard_pawn_behind_pawn_attack();
    EXPECT_EQ(candidates_text(), "");
}

TEST(KingGuard, PinnedPieces) {
    // The silver on 48 is pinned against the king on 59 by the bishop on 26: the king steps
    // off the diagonal with the silver's base value, and the pawn on 38 steps in between on
    // 37, where the gold on 36 makes the side the stronger.
    const struct {
        const char* name;
        const char* position;
        node_setup node;
        const char* expected;
    } cases[] = {
        {"bishop pins a silver",
         "4k4/9/9/9/9/6Gb1/9/5SP3/4K4 b - 1",
         {.stage = 2},
         "59 49 V, 59 58 V, 59 68 V, 59 69 V, 38 37 V"},
        {"too deep", "4k4/9/9/9/9/6Gb1/9/5SP3/4K4 b - 1", {.stage = 2, .depth = 3}, ""},
        {"a pawn pinned by a rook is left alone",
         "4k4/9/9/9/4r4/9/9/4P4/4K4 b - 1",
         {.stage = 2},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(c.position, c.node));
        guard_pinned_pieces();
        EXPECT_EQ(candidates_text(), king_guard_with_drops(c.expected));
    }
}

TEST(KingGuard, DefenderLineDrops) {
    // The gold on 58, held only by the king, is hit by the rook on 54: on 57, where the gold
    // matches the rook, a pawn and a lance block the line; 56 and 55 are the rook's.
    const char* position = "4k4/9/9/4r4/9/9/9/4G4/4K4 b PL 1";
    const struct {
        const char* name;
        node_setup node;
        int gain;
        const char* expected;
    } cases[] = {
        {"blocks", {}, 0, "P 57 5, L 57 5"},
        {"ply 4", {.ply = 4}, 0, ""},
        {"more at stake elsewhere", {}, 11, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(king_guard_set_guard_node(position, c.node));
        best_gain = c.gain;
        guard_defender_line_drops();
        EXPECT_EQ(candidates_text(), king_guard_with_drops(c.expected));
    }
}

TEST(KingGuard, MakeKingRoom) {
    // A cramped king on 59 (golds 49 and 69, silvers 48 and 68, a pawn on 58) with a pawn
    // and a knight on 58: the unattacked guards move to make room.
    const char* position = "4k4/9/9/9/9/5n3/4p4/3SPS3/3GKG3 b - 1";
    ASSERT_TRUE(king_guard_set_guard_node(position, {.stage = 2}));
    guard_make_king_room();
    const std::string room = candidates_text();
    // 49 -> 38 only at half (the knight matches the gold there); the silver on 48 never drops
    // back to the last rank (39).
    EXPECT_EQ(room,
              "49 38 5, 49 39 10, 48 47 10, 48 37 10, 48 57 10, 68 67 10, 68 57 10, 68 77 10, "
              "69 78 10, 69 79 10");
    EXPECT_EQ(room.find("58 "), std::string::npos);  // the attacked pawn stays
    for (node_setup n : {node_setup{.stage = 1}, node_setup{.stage = 2, .depth = 2}}) {
        ASSERT_TRUE(king_guard_set_guard_node(position, n));
        guard_make_king_room();
        EXPECT_EQ(candidates_text(), "");
    }
}

}  // namespace
}  // namespace quendo
