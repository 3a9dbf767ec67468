// The offence: the hub that picks the attacking generators of a node by depth, level and stage,
// and the generators it runs. Every generator adds to cur_ply's movlist itself; the hub adds
// nothing of its own.
//
// The generators share offence_context, written by gen_offence at the start of every call (and
// the side part also by list_hanging_pieces); a generator called alone reads the context of the
// most recent hub run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

struct offence_context_t {
    std::uint8_t offence_side_index = 0;     // 1 sente, 0 gote
    std::uint8_t offence_enemy_index = 0;    // 1 - offence_side_index
    std::uint8_t offence_side_colour = 0;    // the side's side code
    std::uint8_t offence_enemy_king_sq = 0;  // 0 when the enemy king is not on the board
    std::uint8_t offence_node_phase = 0;     // game_phase() of cur_ply, 0..3
};
extern offence_context_t offence_context;

// Fills offence_context for the side (side code) at a node of the given game phase, as
// gen_offence does before its generators run; generators called alone need it first.
void fill_offence_context(int side, int phase);

// The side's checking moves as the check step or the king-zone attack listed them: count, a
// spare byte, then (from, to byte) pairs. check_moves_saved is 1 while they are this node's.
struct saved_check_moves_t {
    std::uint8_t count = 0;
    std::uint8_t spare = 0;
    std::uint8_t move[255][2] = {};
    bool contains(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (move[i][0] == from && move[i][1] == to) return true;
        return false;
    }
};
extern saved_check_moves_t saved_check_moves;
extern int check_moves_saved;

// The offence hub for the side to move (side code).
void gen_offence(int side);

// When offence_trace_on is set, gen_offence appends one line per generator it calls, with the
// check minimum or king-zone minimum where it passes one (e.g. "gen_check_candidates 45").
extern bool offence_trace_on;
extern std::vector<std::string> offence_trace;

// ---- Checks (offence_checks.cpp) ----------------------------------------------------------------
// The side's checks that pass the support, exchange and castle-shape tests, scoring at least
// minimum; all of them are saved in saved_check_moves first.
void gen_check_candidates(int side, int minimum);
// The check step at depth 1: knight-drop checks in the late stages.
void gen_checks_depth_one(int side);
// 1 when a check on the enemy king's back rank holds up.
int is_back_rank_check_sound(int side, int king_square, int from, int to);

// ---- Drops (offence_drops.cpp); xray_value: movegen/guard_measures.h ----------------------------
void gen_offence_drops(int side);

// ---- King zone (king_zone.cpp; its parts: movegen/king_zone_attack.h)
// ----------------------------------------------------------- Quiet moves against the enemy king's
// defence, never checks; flag 1 means saved_check_moves already holds the side's checks for this
// ply.
void gen_king_zone_attack(int side, int minimum, int flag);

// ---- Controlled squares (offence_controlled.cpp), material (offence_material.cpp), lines
// (offence_lines.cpp) and the attack proposals (attack_proposals.cpp) ----------------------------
void gen_controlled_square_moves(int mode, int side);
void gen_slider_line_attacks(int side);
void gen_captures_by_value(int side);
void gen_attack_proposals(int side);
void gen_trap_major_pieces(int side);
void gen_even_exchanges(int side);
void gen_capture_king_guards(int side);
void gen_cut_defence_lines();
void gen_pawn_and_line_pressure(int side);
void gen_tactical_moves(int side);
void gen_clear_promotion_square(int side);
void gen_bishop_drops_at_golds(int side);
void gen_capture_pinned();
void gen_bishop_pin_drops();
void gen_support_attackers();
// Drops that lure away the enemy's only extra guard of an empty square from a square both
// sides hold equally, scored by the move-value estimate; the count added. The node move
// selection calls it at shallow depth for the side it is given.
int gen_tactical_drops(int side);

}  // namespace quendo
