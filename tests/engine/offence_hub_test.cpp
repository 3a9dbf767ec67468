// The offence hub: which generators it calls, with which minimums, over a table of node values;
// the context and plan-cache rewrite it leaves; the capture swing around the attack proposals;
// and over the corpus, that the hub leaves the position as it found it.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/offence.h"
#include "movegen/offence_hub.h"
#include "plans/king_danger.h"
#include "plans/plan_list.h"
#include "position/hand_tally.h"
#include "search/capture_list.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// Short names for the trace lines, so that a whole call sequence fits a table row. "C n" is a
// check step with minimum n, "K n" a king-zone step, "prop n" the attack proposals seeing the
// swing n.
std::string short_name(const std::string& line) {
    static const std::map<std::string, std::string> names = {
        {"gen_check_candidates", "C"},        {"gen_king_zone_attack", "K"},
        {"gen_checks_depth_one", "C1"},       {"gen_captures_by_value", "cap"},
        {"gen_even_exchanges", "even"},       {"gen_capture_king_guards", "guards"},
        {"list_hanging_pieces", "hang"},      {"gen_controlled_square_moves", "ctl"},
        {"gen_offence_drops", "drops"},       {"gen_slider_line_attacks", "slider"},
        {"gen_cut_defence_lines", "cut"},     {"gen_pawn_and_line_pressure", "press"},
        {"gen_tactical_moves", "tact"},       {"gen_clear_promotion_square", "clear"},
        {"gen_attack_proposals", "prop"},     {"gen_bishop_drops_at_golds", "golds"},
        {"gen_capture_pinned", "pinned"},     {"gen_bishop_pin_drops", "pindrops"},
        {"gen_support_attackers", "support"}, {"gen_trap_major_pieces", "trap"},
    };
    const std::size_t space = line.find(' ');
    const auto it = names.find(line.substr(0, space));
    const std::string name = it == names.end() ? "?" + line.substr(0, space) : it->second;
    return space == std::string::npos ? name : name + " " + line.substr(space + 1);
}

std::string trace_text() {
    std::string out;
    for (const std::string& line : offence_trace)
        out += (out.empty() ? "" : ", ") + short_name(line);
    return out;
}

const char* const start_sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// A quiet middle-game position; the gate, not the board, decides what runs.
const char* const quiet_position =
    "ln1g1g1nl/1ks2r3/1ppppsbpp/p4pp2/9/P1P1P1P2/1P1PSP1PP/1BK1GS1R1/LNG4NL b - 1";

struct gate_case {
    const char* name;
    int level;  // F is full_width_depth[level]: 0 0 1 2 2 3 3 4
    int depth;
    int phase;
    int stage;
    int pressure;
    int ply;
    int danger;  // king_danger_level of the enemy king
    int swing;   // capture swing on entry
    const char* expected;
    int swing_after;
};

// The material tail within the full-width depth at d = 0 (closing group included).
#define ROOT_TAIL                                                                             \
    "cap, even, hang, ctl 0, drops, slider, cut, press, tact, clear, prop 0, golds, pinned, " \
    "pindrops, support"

const gate_case gate_cases[] = {
    // At the game position in stage 2 with level 4 every check scoring 0 is a candidate; the
    // depth-one step does not run there.
    {"root, stage 2, level 4", 4, 0, 1, 2, 0, 0, 0, 0, "C 0, " ROOT_TAIL, 0},
    {"root, level 3: no check step before F", 3, 0, 1, 2, 0, 0, 0, 0, ROOT_TAIL, 0},
    {"root, stage 1, level 5: d < F", 5, 0, 3, 1, 0, 0, 0, 0, "K 36, " ROOT_TAIL, 0},
    {"d = F = 0, phase 2", 0, 0, 2, 0, 0, 2, 0, 0, "C 45, K 36, " ROOT_TAIL, 0},
    {"d = F = 0, phase 3", 0, 0, 3, 0, 0, 2, 0, 0, "C 35, K 36, " ROOT_TAIL, 0},
    {"d = 0, phase 1, pressure 2, enemy king in danger", 0, 0, 1, 0, 2, 2, 1, 0, "K 36, " ROOT_TAIL,
     0},
    {"d = 0, phase 1, pressure 2, enemy king quiet", 0, 0, 1, 0, 2, 2, 0, 0, ROOT_TAIL, 0},
    // d = 1 takes the depth-one check step even when it is also F + 1.
    {"d = 1 = F + 1 at level 1", 1, 1, 3, 1, 0, 3, 0, 0,
     "C1, K 50, ctl 1, drops, slider, cap, prop 0, trap", 0},
    {"d = 1 < F, stage 3, phase 3, level 5", 5, 1, 3, 3, 0, 3, 0, 0,
     "C1, C 30, K 36, cap, even, guards, hang, ctl 0, drops, slider, cut, press, tact, clear, "
     "prop 0, golds, pinned, pindrops, support",
     0},
    {"d = 1 = F at level 2: no closing group below level 3", 2, 1, 2, 0, 0, 3, 0, 0,
     "C1, K 50, cap, even, hang, ctl 0, drops, slider, cut, press, tact, clear", 0},
    {"d = 2 < F, stage 3: second check step at 35", 7, 2, 3, 3, 0, 4, 2, 0,
     "C 35, K 45, cap, guards, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, "
     "pinned, pindrops, support",
     0},
    {"d < F, phase 2, enemy king under some pressure", 7, 2, 2, 0, 0, 4, 1, 0,
     "K 50, cap, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, pinned, pindrops, "
     "support",
     0},
    {"d < F, phase 2, enemy king quiet", 7, 2, 2, 0, 0, 4, 0, 0,
     "cap, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, pinned, pindrops, "
     "support",
     0},
    {"d = F, phase 2, stage 3", 5, 3, 2, 3, 0, 4, 0, 0,
     "C 45, K 50, cap, guards, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, "
     "pinned, pindrops, support",
     10},
    {"d = F, phase 3, stage 2", 5, 3, 3, 2, 0, 4, 0, 0,
     "C 35, cap, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, pinned, pindrops, "
     "support",
     10},
    {"d = F, phase 1", 5, 3, 1, 2, 0, 4, 0, 0,
     "cap, hang, ctl 0, drops, slider, cut, press, tact, prop 0, golds, pinned, pindrops, "
     "support",
     10},
    // With d = F + 1 in stage 3 only the controlled-square and trap steps run after the check
    // and king-zone steps.
    {"d = F + 1, stage 3, phase 2, pressure 2", 5, 4, 2, 3, 2, 5, 0, 0, "C 48, K 50, ctl 1, trap",
     0},
    {"d = F + 1, phase 2, pressure 1", 5, 4, 2, 1, 1, 5, 2, 0,
     "C 50, ctl 1, drops, slider, cap, prop 0, trap", 0},
    {"d = F + 1, phase 3, stage 2, enemy king in danger", 5, 4, 3, 2, 0, 5, 2, 0,
     "C 40, K 50, ctl 1, slider, trap", 0},
    {"d = F + 1, phase 3, level 6: king zone at 36 under pressure", 6, 4, 3, 2, 2, 5, 0, 0,
     "C 40, K 36, ctl 1, slider, trap", 0},
    {"d = F + 1, phase 1", 5, 4, 1, 0, 0, 5, 2, 0, "ctl 1, drops, slider, cap, prop 0, trap", 0},
    {"d = F + 2, phase 2, stage 0", 5, 5, 2, 0, 0, 6, 2, 0, "C 50, trap", 0},
    {"d = F + 2, phase 3, stage 2, enemy king in danger", 5, 5, 3, 2, 0, 6, 2, 0, "C 50, K 50", 0},
    // Beyond F + 2 no material step runs; a pressed enemy king still draws checks.
    {"d = F + 3, pressure 2, phase 0, enemy king in danger", 5, 6, 0, 0, 2, 7, 1, 0, "C 50, K 50",
     0},
    {"d = F + 3, pressure 1, phase 3", 5, 6, 3, 0, 1, 7, 2, 0, "", 0},
    {"d = F + 4, pressure 2, phase 1, enemy king quiet", 5, 7, 1, 0, 2, 8, 0, 0, "C 60", 0},
    {"d = F + 4, pressure 2, phase 3, level 5", 5, 7, 3, 0, 2, 8, 0, 0, "C 60, K 36", 0},
    // The swing: raised to 10 past d = 2 (stages 2-3) or d = 3 (stages 0-1); the proposals see
    // the entry value; a swing of a silver or more skips the tactical moves.
    {"d = 3, stage 2: swing 5 raised", 5, 3, 0, 2, 0, 4, 0, 5,
     "cap, hang, ctl 0, drops, slider, cut, press, tact, prop 5, golds, pinned, pindrops, "
     "support",
     10},
    {"d = 3, stage 1: swing 5 kept", 5, 3, 0, 1, 0, 4, 0, 5,
     "cap, hang, ctl 0, drops, slider, cut, press, tact, prop 5, golds, pinned, pindrops, "
     "support",
     5},
    {"d = 4, stage 1: swing 5 raised", 7, 4, 0, 1, 0, 4, 0, 5,
     "cap, hang, ctl 0, drops, slider, cut, press, tact, prop 5, golds, pinned, pindrops, "
     "support",
     10},
    {"d = 2, stage 3: swing 5 kept", 5, 2, 0, 3, 0, 4, 0, 5,
     "C 35, cap, guards, hang, ctl 0, drops, slider, cut, press, tact, prop 5, golds, pinned, "
     "pindrops, support",
     5},
    {"swing of a silver: no tactical moves", 5, 3, 0, 2, 0, 4, 0, -1,
     "cap, hang, ctl 0, drops, slider, cut, press, prop S, golds, pinned, pindrops, support", -1},
};

#undef ROOT_TAIL

struct trace_scope {
    trace_scope() { offence_trace_on = true; }
    ~trace_scope() { offence_trace_on = false; }
};

TEST(OffenceHub, GatingTable) {
    const trace_scope tracing;
    // The gating does not depend on the side: gote, on the mirrored board, gets the same calls.
    const std::string mirrored = test::mirror_sfen(quiet_position);
    for (const int side : {sente, gote})
        for (const gate_case& c : gate_cases) {
            SCOPED_TRACE(std::string(c.name) + (side == sente ? "" : " (gote)"));
            ASSERT_TRUE(test::set_target_node(side == sente ? quiet_position : mirrored,
                                              {.stage = c.stage, .ply = c.ply}));
            const int silver = capture_value[kind_silver];
            search_level = c.level;
            offence_gate gate;
            gate.depth = c.depth;
            gate.full_width = full_width_depth[c.level];
            gate.phase = c.phase;
            gate.stage = c.stage;
            gate.pressure = c.pressure;
            gate.level = c.level;
            gate.ply = c.ply;
            gate.danger_level = c.danger;
            // -1 stands for the value of a silver.
            best_gain = c.swing < 0 ? silver : c.swing;
            gen_offence_gated(side, gate);
            std::string expected = c.expected;
            if (const std::size_t at = expected.find("prop S"); at != std::string::npos)
                expected.replace(at + 5, 1, std::to_string(silver));
            EXPECT_EQ(trace_text(), expected);
            EXPECT_EQ(best_gain, c.swing_after < 0 ? silver : c.swing_after);
            EXPECT_EQ(offence_context.offence_node_phase, c.phase);
            EXPECT_EQ(offence_context.offence_side_colour, side);
        }
}

// From the node itself: the phase, the enemy-king pressure and the danger level the hub reads.
TEST(OffenceHub, ReadsTheNode) {
    const trace_scope tracing;
    struct node_case {
        const char* name;
        const char* position;
        int side;
        int pressure;
        const char* expected;
    };
    // d = F + 4 at level 4: checks at 60 under pressure, and the king zone at 50 unless the
    // phase is below 2 with the enemy king not in danger.
    const node_case cases[] = {
        {"opening, no pressure", start_sfen, sente, 0, ""},
        {"opening, pressure 2, enemy king quiet", start_sfen, sente, 2, "C 60"},
        {"sparse board, enemy king in danger", "9/9/9/9/4k4/9/3P1P3/9/8K b RG 1", sente, 2,
         "C 60, K 50"},
    };
    const std::string mirrored = test::mirror_sfen(cases[2].position);
    std::vector<node_case> all(std::begin(cases), std::end(cases));
    all.push_back({"the same for gote", mirrored.c_str(), gote, 2, "C 60, K 50"});
    for (const node_case& c : all) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_target_node(c.position, {.ply = 2}));
        search_level = 4;
        search_depth = full_width_depth[4] + 4;
        king_danger_state.enemy_pressure = static_cast<std::int16_t>(c.pressure);
        gen_offence(c.side);
        EXPECT_EQ(trace_text(), c.expected);
        EXPECT_EQ(offence_context.offence_node_phase, game_phase());
    }
}

TEST(OffenceHub, SetsTheContextForEitherSide) {
    struct context_case {
        const char* position;
        int side;
        int side_index, enemy_index, enemy_king;
    };
    const context_case cases[] = {
        {start_sfen, sente, 1, 0, 51},
        {start_sfen, gote, 0, 1, 59},
        // A mate problem without the attacker's king: gote's enemy king is not on the board.
        {"4k4/9/4P4/9/9/9/9/9/9 w G 1", gote, 0, 1, 0},
    };
    for (const context_case& c : cases) {
        ASSERT_TRUE(test::set_target_node(c.position, {.ply = 1}));
        // The previous node's side, left behind in the context.
        offence_context.offence_side_colour = static_cast<std::uint8_t>(opponent_of(c.side));
        search_level = 4;
        search_depth = 20;  // beyond every step but the pressed-king checks
        king_danger_state.enemy_pressure = 0;
        check_moves_saved = 1;
        gen_offence(c.side);
        EXPECT_EQ(offence_context.offence_side_index, c.side_index);
        EXPECT_EQ(offence_context.offence_enemy_index, c.enemy_index);
        EXPECT_EQ(offence_context.offence_enemy_king_sq, c.enemy_king);
        // Set before any step runs, though list_hanging_pieces never ran at this depth.
        EXPECT_EQ(offence_context.offence_side_colour, c.side);
        EXPECT_EQ(check_moves_saved, 0);
    }
}

// A plan found at a shallower ply names its drop by hand slot; the hub renames it by kind in the
// own cache and leaves board moves and the opponent's cache alone.
TEST(OffenceHub, OwnPlanCacheDropsNamedByKind) {
    ASSERT_TRUE(test::set_target_node("4k4/9/9/9/9/9/9/9/4K4 b GN 1", {.ply = 1}));
    const int gold_slot = find_hand_slot(sente, kind_gold);
    const int knight_slot = find_hand_slot(sente, kind_knight);
    ASSERT_TRUE(is_hand_slot(gold_slot) && is_hand_slot(knight_slot));
    plan_cache[0].count = 3;
    plan_cache[0].entry[0] = {static_cast<std::uint8_t>(gold_slot), 52, 30, 1, 0, 0};
    plan_cache[0].entry[1] = {59, 58, 20, 1, 0, 0};
    plan_cache[0].entry[2] = {static_cast<std::uint8_t>(knight_slot), 43, 10, 1, 0, 0};
    plan_cache[1].count = 1;
    plan_cache[1].entry[0] = {static_cast<std::uint8_t>(gold_slot), 58, 30, 1, 0, 0};
    search_level = 4;
    search_depth = 20;
    gen_offence(sente);
    EXPECT_EQ(plan_cache[0].entry[0].from, kind_gold);
    EXPECT_EQ(plan_cache[0].entry[1].from, 59);
    EXPECT_EQ(plan_cache[0].entry[2].from, kind_knight);
    EXPECT_EQ(plan_cache[1].entry[0].from, gold_slot);
    // A second call at the same node finds nothing left to rename.
    gen_offence(sente);
    EXPECT_EQ(plan_cache[0].entry[0].from, kind_gold);
    plan_cache[0].count = plan_cache[1].count = 0;
}

TEST(OffenceHub, HangingTargetsSetTheSidePartOfTheContext) {
    // Gote's bishop takes the undefended knight on 77 and the rook on 28 guarded by a gold.
    ASSERT_TRUE(test::set_target_node(test::mirror_sfen("4k4/1rg6/6n2/9/4B4/9/9/9/4K4 b - 1")));
    capture_list_build(gote, capture_list[0]);
    offence_context = {};
    offence_context.offence_side_index = 1;
    list_hanging_pieces(gote);
    EXPECT_EQ(offence_context.offence_side_index, 0);
    EXPECT_EQ(offence_context.offence_enemy_index, 1);
    EXPECT_EQ(offence_context.offence_side_colour, gote);
    ASSERT_EQ(hanging_targets.count, 1);
    EXPECT_EQ(hanging_targets.square[0], 77);
    // An empty capture list writes a count of 0.
    capture_list[0].count = 0;
    list_hanging_pieces(gote);
    EXPECT_EQ(hanging_targets.count, 0);
}

// Over the corpus and short random lines: the hub at several depths leaves the position, maps
// and key as it found it, and every candidate its generators add is legal.
TEST(OffenceHub, CorpusSoak) {
    for (const int depth : {0, 1, 3, 5}) {
        SCOPED_TRACE(depth);
        test::soak_generator(
            [depth](int side) {
                search_level = 5;
                search_depth = depth;
                refresh_cur_pointers();
                capture_list_build(side, capture_list[0]);
                capture_list_build(opponent_of(side), capture_list[1]);
                update_exchange_flag();
                king_danger_state.enemy_pressure = 2;
                const int swing = best_gain;
                gen_offence(side);
                // The hub may only raise the swing, and only to 10.
                EXPECT_TRUE(best_gain == swing || (swing < 10 && best_gain == 10));
            },
            20u + static_cast<std::uint32_t>(depth), 2, 3);
    }
}

TEST(OffenceHub, DriverTracesTheCalls) {
    // Level 5 has F = 3: depth 4 is F + 1, in stage 1 the cheap attacking steps.
    const test::CliResult r = test::run_cli(
        {"engine", "gen", "offence", "--stage", "1", "--level", "5", "--depth", "4", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string trace;
    for (std::size_t at = r.out.find("trace "); at != std::string::npos;
         at = r.out.find("trace ", at + 1)) {
        const std::size_t end = r.out.find('\n', at);
        trace += r.out.substr(at + 6, end - at - 6) + ";";
    }
    EXPECT_EQ(trace,
              "gen_controlled_square_moves 1;gen_offence_drops;gen_slider_line_attacks;"
              "gen_captures_by_value;gen_attack_proposals 0;gen_trap_major_pieces;");
}

}  // namespace
}  // namespace quendo
