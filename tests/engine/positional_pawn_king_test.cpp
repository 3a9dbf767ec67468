// Pawn advances and king castle steps: the rank, defence, capture and shelter refusals of the
// pawn push with its priorities, the king's steps toward its castle plan's king square with
// the plan's reserved squares, and over the corpus the mirror, no-mutation and validity
// properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/material_tests.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

bool set_node(const char* sfen, node_setup n, int sente_plan = -1, int gote_plan = -1) {
    if (!set_target_node(sfen, n)) return false;
    reset_castle_plans();
    castle_plan_index[1] = sente_plan;
    castle_plan_index[0] = gote_plan;
    fixed_opening_style = -1;
    return true;
}

struct generator_case {
    const char* name;
    const char* position;
    node_setup node;
    const char* expected;
};

TEST(PawnPush, RefusalsAndPriorities) {
    const generator_case cases[] = {
        {"rank 4 never moves; undefended pawns at the root",
         "4k4/9/9/2P6/6P2/9/7P1/9/4K4 b - 1",
         {},
         "27 26 2, 35 34 2"},
        {"stage 0 beyond the root: only the defended pawn, raised by the rook behind it",
         "4k4/9/9/2P6/6P2/9/7P1/7R1/4K4 b - 1",
         {0, 1},
         "27 26 4"},
        {"a capture ahead at the root in stage 0",
         "4k4/9/9/6p2/6P2/9/9/9/4K4 b - 1",
         {},
         "35 34 2"},
        {"no capture in stage 2", "4k4/9/9/6p2/6P2/9/9/9/4K4 b - 1", {2}, ""},
        {"a bishop behind the pawn adds 2", "4k4/9/9/9/9/9/2P6/1B7/4K4 b - 1", {}, "77 76 4"},
        {"the king's shelter stays while the enemy holds a gold",
         "4k4/9/9/9/9/9/4P4/9/4K4 b - 1",
         {},
         "57 56 2"},
        {"", "4k4/9/9/9/9/9/4P4/9/4K4 b g 1", {}, ""},
        {"the pawn in front of the king meets no enemy pawn",
         "4k4/9/9/9/9/4p4/9/4P4/4K4 b - 1",
         {},
         ""},
        {"", "4k4/9/9/9/9/4p4/9/4P4/6K2 b - 1", {}, "58 57 0"},
        {"beyond ply 1 the edge pawn waits for the enemy's",
         "4k4/9/9/9/9/9/P8/9/4K4 b - 1",
         {1, 2},
         ""},
        {"", "4k4/9/9/p8/9/9/P8/9/4K4 b - 1", {1, 2}, "97 96 2"},
        {"the edge pawn on the king's wing adds 2", "4k4/9/9/9/9/9/P8/2K6/9 b - 1", {}, "97 96 4"},
        {"stage 3: edge pawns far from both kings stay", "4k4/9/9/9/9/P8/9/9/8K b - 1", {3}, ""},
        {"", "9/9/9/9/9/P8/9/9/K3k4 b - 1", {3}, "96 95 1"},
    };
    for (const generator_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_node(c.position, c.node));
        gen_pawn_push(sente);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

TEST(KingCastleStep, TowardThePlanKingSquare) {
    // Plan 0 sends the king to 78, plan 13's king square holds for the bishop-and-silver
    // reservation of 68 (79 for the corner).
    const struct {
        const char* name;
        const char* position;
        int plan;
        int stage;
        int side;
        const char* expected;
    } cases[] = {
        {"no plan: every safe step with priority 0", "4k4/9/9/9/9/9/9/9/4K4 b - 1", -1, 2, sente,
         "59 48 0, 59 49 0, 59 58 0, 59 68 0, 59 69 0"},
        {"nearer 2, as near 1, farther skipped", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 2, sente,
         "59 58 1, 59 68 2, 59 69 2"},
        {"on the plan square: nothing", "4k4/9/9/9/9/9/9/2K6/9 b - 1", 0, 2, sente, ""},
        {"stage 0-1: no step to rank 7", "5k3/9/9/9/9/9/9/4K4/9 b - 1", -1, 1, sente,
         "58 48 0, 58 49 0, 58 59 0, 58 68 0, 58 69 0"},
        {"plan 13, gote: 41 keeps off 42 with its bishop on 22 and silver on 33",
         "5k3/7b1/6s2/9/9/9/9/9/4K4 w - 1", 13, 2, gote, "41 32 2"},
        {"", "5k3/7b1/9/9/9/9/9/9/4K4 w - 1", 13, 2, gote, "41 31 2, 41 32 2, 41 42 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_node(c.position, {c.stage}, c.plan, c.plan));
        set_movegen_context(c.side);
        gen_king_castle_step(c.side);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

// Over the corpus, with no plan and with a few plans for both sides: the mirrored position
// gives the mirrored candidates, nothing but the list changes, and every candidate is legal.
using test::candidate;

std::vector<candidate> run(void (*gen)(int), int plan, bool mirrored, int& total) {
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    build_attack_maps();
    reset_castle_plans();
    castle_plan_index[0] = castle_plan_index[1] = plan;
    fixed_opening_style = -1;
    const int side = teban;
    set_movegen_context(side);
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen(side);
    EXPECT_TRUE(before == test::state_snapshot::take());
    return test::take_candidates(side, mirrored, total);
}

// The threat measure of each king step of the side to move, seen from sente's side.
std::vector<std::pair<int, int>> king_step_threats(bool mirrored) {
    build_attack_maps();
    std::vector<std::pair<int, int>> out;
    const int king = cur_piece_list[king_slot(teban)];
    sq_list targets;
    move_targets(king, teban, targets);
    for (int i = 0; i < targets.count; ++i)
        out.emplace_back(mirrored ? 110 - targets.square[i] : targets.square[i],
                         threat_value(king, targets.square[i]));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PawnKingCorpus, MirroredAndUnchanged) {
    int total = 0, king_positions = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        // The king steps are compared where the shared threat measure answers the same for
        // the position and its mirror image: it does not for every king move.
        ASSERT_TRUE(test::set_sfen(sfen));
        const auto threats = king_step_threats(false);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        const bool compare_king = threats == king_step_threats(true);
        king_positions += compare_king;
        for (int plan : {-1, 0, 6, 13, 21}) {
            for (auto gen : {&gen_pawn_push, &gen_king_castle_step}) {
                ASSERT_TRUE(test::set_sfen(sfen));
                const auto a = run(gen, plan, false, total);
                ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
                const auto b = run(gen, plan, true, total);
                if (gen == &gen_pawn_push || compare_king) {
                    EXPECT_EQ(a, b) << "plan " << plan;
                }
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(total, 1000);
    EXPECT_GT(king_positions, 100);
}

}  // namespace
}  // namespace quendo
