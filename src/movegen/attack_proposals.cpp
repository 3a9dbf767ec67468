// The attack proposals: the hub and its proposers against major pieces and along lines.
#include "movegen/attack_proposals.h"

#include <string>

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/material_tests.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {

proposal_context_t proposal_context;
const std::uint8_t proposal_depth_table[8] = {1, 2, 2, 2, 2, 3, 3, 4};
bool proposal_trace_on = false;
std::vector<std::string> proposal_trace;

void fill_proposal_context(int side) {
    proposal_context_t& c = proposal_context;
    c.side_colour = static_cast<std::uint8_t>(side);
    c.side_index = static_cast<std::uint8_t>(side_index(side));
    c.enemy_colour = static_cast<std::uint8_t>(opponent_of(side));
    c.enemy_index = static_cast<std::uint8_t>(1 - c.side_index);
    c.forward = side == sente ? -1 : 1;
    c.backward = -c.forward;
    const int own = cur_piece_list[king_slot(side)];
    const int enemy = cur_piece_list[opponent_king_slot(side)];
    c.own_king_sq = static_cast<std::uint8_t>(is_board_square(own) ? own : 0);
    c.enemy_king_sq = static_cast<std::uint8_t>(is_board_square(enemy) ? enemy : 0);
}

namespace {

bool in_hand(int kind) {
    return hand_count(proposal_context.side_index, kind) != 0;
}

// Runs the proposer when its entry condition holds, naming it in the trace.
void run(bool condition, const char* name, void (*proposer)()) {
    if (!condition) return;
    if (proposal_trace_on) proposal_trace.emplace_back(name);
    proposer();
}

#define PROPOSE(condition, proposer) run((condition), #proposer, proposer)

}  // namespace

void gen_attack_proposals(int side) {
    const int W = best_gain;
    if (W > 30) return;
    fill_proposal_context(side);
    if (proposal_trace_on) proposal_trace.clear();
    const int P = cur_ply;
    const int d = search_depth;
    const int S = game_stage;
    const int level = search_level < 0 ? 0 : (search_level > 7 ? 7 : search_level);
    const bool pawn = in_hand(kind_pawn);

    PROPOSE(P <= 1 && pawn && (in_hand(kind_silver) || in_hand(kind_gold)),
            prop_pawn_at_bishop_file);
    if (W > 20) return;

    PROPOSE(d <= 0 || (d == 1 && search_level > 3) || (d <= proposal_depth_table[level] && W <= 5),
            prop_gold_step_to_king_file);
    PROPOSE(d <= 1 && pawn, prop_pawn_push_open_file);
    PROPOSE((S <= 1 && W <= 5 && d <= 4) || (P <= 1 && (S <= 2 || W <= 14)),
            prop_pawn_push_at_piece);
    PROPOSE(P <= 2 && pawn, prop_pawn_drop_at_pawn);
    PROPOSE(P <= 1 || (d <= 3 && S <= 2), prop_harass_knight);

    if (P <= 1) {
        PROPOSE(W <= 15, prop_skewer_line);
        PROPOSE(pawn || in_hand(kind_lance), prop_cut_rook_escape);
        PROPOSE(true, prop_rook_behind_tokin);
        PROPOSE(pawn, prop_pawn_drop_before_slider);
        PROPOSE(in_hand(kind_rook) || in_hand(kind_lance), prop_back_advanced_pawn);
    }
    PROPOSE(pawn && d <= full_width_depth[level] + 1 && S <= 2 && own_best_gain <= 15 && W < 10,
            prop_pawn_drop_mid_ranks);

    const int king = proposal_context.enemy_king_sq;
    const bool king_home = king != 0 && (side == sente ? rank_of(king) <= 3 : rank_of(king) >= 7);
    PROPOSE(king_home && (P <= 1 || (P <= 2 && search_level >= 5)), prop_promoted_major_entry);
    if (P <= 2) {
        PROPOSE(P == 2 && pawn, prop_edge_attack_followup);
        PROPOSE(pawn && in_hand(kind_knight), prop_edge_pawn_drop);
    }

    PROPOSE(P == 0 || (S <= 2 && P <= 3 && W <= 10), prop_fifth_rank_push);
    PROPOSE(P <= 1 && S <= 2 && pawn, prop_attack_silver_guarded_pawn);
    PROPOSE(P <= 1 && S <= 2, prop_pawn_lure_knight_fork);
    PROPOSE(P == 0, prop_knight_jump_third_rank);
    PROPOSE(P <= 1, prop_bishop_behind_guard);
    PROPOSE(P <= 1, prop_attack_enemy_gold);
    PROPOSE(P <= 1 && in_hand(kind_gold), prop_gold_drop_at_silver);
    PROPOSE(P <= 1, prop_promote_near_king);
    PROPOSE(P == 0 && in_hand(kind_lance), prop_lance_drop_at_edge_pawn);
    PROPOSE(d <= 2 && W <= 20, prop_knight_approach_fork);
    PROPOSE(d <= 2 && W <= 20 && in_hand(kind_knight), prop_knight_drop_fork);
    PROPOSE(d <= 1 && pawn, prop_pawn_drop_at_edge_pawn);
    PROPOSE(d <= 2, prop_pawn_face_off);
    PROPOSE(P <= 1, prop_silver_takes_edge_pawn);
    PROPOSE(S <= 1 && P <= 3 && W <= 5, prop_rook_pawn_push);
    PROPOSE(P <= 1, prop_fifth_rank_pawn_support);
    PROPOSE(S <= 2 && P <= 1 && pawn, prop_rook_retreat_on_file);
    PROPOSE(P <= 1 && pawn && in_hand(kind_knight), prop_edge_pawn_thrust);
    PROPOSE(P <= 3, prop_trap_rook);
    PROPOSE(d <= 3 && W <= 15, prop_rook_at_lance);
    PROPOSE(d <= 3 && W <= 15, prop_fork_bishop_rook);
    PROPOSE(S <= 2 && d <= rule_depth_limit() - 2, prop_trap_major);
    PROPOSE(d <= 4 && S <= 2, prop_rook_at_advanced_pawn);
    PROPOSE(P <= 1 && in_hand(kind_lance), prop_double_edge_lance);
    PROPOSE(d <= 3, prop_bishop_behind_pawn_line);
    PROPOSE(d <= 4, prop_attack_golds_back_rank_king);
    PROPOSE(d <= 4 && S <= 1 && W <= 10, prop_lance_front_square);
    PROPOSE(d <= 3 && S <= 1 && W < 10, prop_opening_silver_advance);
}

#undef PROPOSE

// Not written yet: each proposes nothing until it is.
void prop_trap_major() {}
void prop_trap_rook() {}
void prop_skewer_line() {}
void prop_cut_rook_escape() {}
void prop_promoted_major_entry() {}
void prop_rook_retreat_on_file() {}
void prop_rook_at_lance() {}
void prop_rook_at_advanced_pawn() {}
void prop_bishop_behind_pawn_line() {}

}  // namespace quendo
