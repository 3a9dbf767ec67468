// The offence hub: which attacking generators run at a node, and with which check and
// king-zone minimums, by depth against the full-width depth, game phase and stage, the
// pressure on the enemy king and the search level.
#include "movegen/offence.h"

#include <string>

#include "movegen/offence_hub.h"
#include "plans/king_danger.h"
#include "plans/plan_list.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

offence_context_t offence_context;
bool offence_trace_on = false;
std::vector<std::string> offence_trace;

namespace {

void note(const char* name) {
    if (offence_trace_on) offence_trace.emplace_back(name);
}
void note(const char* name, int value) {
    if (offence_trace_on) offence_trace.push_back(std::string(name) + " " + std::to_string(value));
}

void checks(int side, int minimum) {
    note("gen_check_candidates", minimum);
    gen_check_candidates(side, minimum);
}

void king_zone(int side, int minimum) {
    note("gen_king_zone_attack", minimum);
    gen_king_zone_attack(side, minimum, check_moves_saved);
}

// Runs a generator that must see the capture swing the hub was entered with, then puts the
// node's current swing back.
template <class Fn>
void with_entry_swing(int entry_swing, const char* name, Fn&& generator) {
    const int current = best_gain;
    best_gain = entry_swing;
    // The trace shows the swing as the generator will read it.
    note(name, best_gain);
    generator();
    best_gain = current;
}

int enemy_danger(int side, offence_gate& g) {
    if (g.danger_level < 0) g.danger_level = king_danger_level(opponent_of(side));
    return g.danger_level;
}

// Plans found at a shallower ply name a drop by the hand slot of that ply; from here on they
// name the dropped kind, which stays right whatever the slots of this ply hold.
void drops_by_kind_in_plan_cache() {
    plan_list_t& own = plan_cache[0];
    for (int i = 0; i < own.count; ++i) {
        plan_entry& e = own.entry[i];
        if (is_hand_slot(e.from)) e.from = static_cast<std::uint8_t>(cur_board[e.from] & 0x0F);
    }
}

void first_check_step(int side, const offence_gate& g) {
    const int d = g.depth, f = g.full_width, p = g.phase;
    if (g.ply == 0 && g.stage >= 2 && g.level > 3) {
        checks(side, 0);
    } else if (d == 1) {
        note("gen_checks_depth_one");
        gen_checks_depth_one(side);
    } else if (d == f) {
        if (p > 2) checks(side, 35);
        if (p == 2) checks(side, 45);
    } else if (d == f + 1) {
        if (p > 2) checks(side, 40);
        if (p == 2) checks(side, g.pressure >= 2 ? 48 : 50);
    } else if (d == f + 2) {
        if (p >= 2) checks(side, 50);
    } else if (d == f + 3) {
        if (g.pressure > 1) checks(side, 50);
    } else if (d > f + 3) {
        if (g.pressure > 1) checks(side, 60);
    }
}

void second_check_step(int side, const offence_gate& g) {
    if (g.ply > 0 && g.depth < g.full_width && g.stage > 2) checks(side, g.depth <= 1 ? 30 : 35);
}

void king_zone_step(int side, offence_gate& g) {
    const int d = g.depth, f = g.full_width, p = g.phase;
    if ((p > 1 && d <= 1) || g.pressure > 1) {
        // Below phase 2 the enemy king must already be in some danger.
        if (p < 2 && enemy_danger(side, g) == 0) return;
        king_zone(side, d != 0 && !(p > 2 && g.level >= 5) ? 50 : 36);
        return;
    }
    if (p < 2) return;
    if (d < f) {
        const int danger = enemy_danger(side, g);
        if (p > 2 || danger >= 1) king_zone(side, danger > 1 ? 45 : 50);
    } else if (d == f) {
        if (g.stage > 2) king_zone(side, 50);
    } else if (d <= f + 2) {
        if (p > 2 && enemy_danger(side, g) > 1) king_zone(side, 50);
    }
}

// Past the full-width depth only the cheap attacking steps run.
void beyond_full_width(int side, const offence_gate& g, int entry_swing) {
    const int d = g.depth, f = g.full_width, s = g.stage;
    if (d == f + 1) {
        note("gen_controlled_square_moves", 1);
        gen_controlled_square_moves(1, side);
        if (s <= 1) {
            note("gen_offence_drops");
            gen_offence_drops(side);
        }
        if (s <= 2) {
            note("gen_slider_line_attacks");
            gen_slider_line_attacks(side);
        }
        if (s <= 1) {
            note("gen_captures_by_value");
            gen_captures_by_value(side);
            with_entry_swing(entry_swing, "gen_attack_proposals",
                             [side] { gen_attack_proposals(side); });
        }
        note("gen_trap_major_pieces");
        gen_trap_major_pieces(side);
    } else if (d == f + 2 && s <= 1) {
        note("gen_trap_major_pieces");
        gen_trap_major_pieces(side);
    }
}

void within_full_width(int side, const offence_gate& g, int entry_swing) {
    const int d = g.depth, s = g.stage;
    note("gen_captures_by_value");
    gen_captures_by_value(side);
    if (d <= 1) {
        note("gen_even_exchanges");
        gen_even_exchanges(side);
    }
    if (s > 2) {
        note("gen_capture_king_guards");
        gen_capture_king_guards(side);
    }
    note("list_hanging_pieces");
    list_hanging_pieces(side);
    // Deeper in the tree a small swing is treated as 10, so that the quiet attacking moves
    // below need a real threat to be worth their search.
    if (d > 1 && best_gain < 10 && (s >= 2 ? d > 2 : d > 3)) best_gain = 10;
    note("gen_controlled_square_moves", 0);
    gen_controlled_square_moves(0, side);
    note("gen_offence_drops");
    gen_offence_drops(side);
    note("gen_slider_line_attacks");
    gen_slider_line_attacks(side);
    note("gen_cut_defence_lines");
    gen_cut_defence_lines();
    note("gen_pawn_and_line_pressure");
    gen_pawn_and_line_pressure(side);
    if (best_gain < capture_value[kind_silver]) {
        note("gen_tactical_moves");
        gen_tactical_moves(side);
    }
    if (d <= 1) {
        note("gen_clear_promotion_square");
        gen_clear_promotion_square(side);
    }
    if (!(d < 1 || g.level >= 3)) return;
    with_entry_swing(entry_swing, "gen_attack_proposals", [side] { gen_attack_proposals(side); });
    note("gen_bishop_drops_at_golds");
    gen_bishop_drops_at_golds(side);
    note("gen_capture_pinned");
    gen_capture_pinned();
    note("gen_bishop_pin_drops");
    gen_bishop_pin_drops();
    note("gen_support_attackers");
    gen_support_attackers();
}

}  // namespace

void fill_offence_context(int side, int phase) {
    refresh_cur_pointers();
    offence_context.offence_side_index = side ? 1 : 0;
    offence_context.offence_enemy_index = side ? 0 : 1;
    // The check and king-zone steps run before list_hanging_pieces would set the colour: they
    // must not read the colour of the previous node's side.
    offence_context.offence_side_colour = static_cast<std::uint8_t>(side ? sente : gote);
    const int enemy = opponent_of(side);
    const int king = cur_piece_list[king_slot(enemy)];
    offence_context.offence_enemy_king_sq = static_cast<std::uint8_t>(
        is_board_square(king) && cur_board[king] == make_piece(enemy, kind_king) ? king : 0);
    offence_context.offence_node_phase = static_cast<std::uint8_t>(phase);
}

offence_gate offence_gate_of_node() {
    offence_gate g;
    g.depth = search_depth;
    g.level = search_level;
    g.full_width = full_width_depth[search_level & 7];
    g.phase = game_phase();
    g.stage = game_stage;
    g.pressure = king_danger_state.enemy_pressure;
    g.ply = cur_ply;
    return g;
}

void gen_offence_gated(int side, offence_gate gate) {
    side = side ? sente : gote;
    if (offence_trace_on) offence_trace.clear();
    fill_offence_context(side, gate.phase);
    const int entry_swing = best_gain;
    drops_by_kind_in_plan_cache();
    check_moves_saved = 0;
    first_check_step(side, gate);
    second_check_step(side, gate);
    king_zone_step(side, gate);
    if (gate.depth > gate.full_width)
        beyond_full_width(side, gate, entry_swing);
    else
        within_full_width(side, gate, entry_swing);
}

void gen_offence(int side) {
    gen_offence_gated(side, offence_gate_of_node());
}

}  // namespace quendo
