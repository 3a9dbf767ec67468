// The examined side's view of the current ply, as the plan-rule families read it: squares are
// written for sente and turned round for gote by at(s) (110 - s), counts and attackers come
// from the free attack map, and every read of a square that may be off the board answers
// "nothing there". Small inline readers only; a family whose reading differs keeps its own
// under a name of its own.
#pragma once

#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo::plan_view {

inline bool sente_side() {
    return plan_context.side_colour != 0;
}
inline int side_colour() {
    return plan_context.side_colour;
}
inline int enemy_colour() {
    return plan_context.enemy_colour;
}
inline int fwd() {
    return plan_context.forward_step;
}
inline int back() {
    return plan_context.backward_step;
}
// An offset given for sente, seen from the examined side.
inline int off(int offset) {
    return sente_side() ? offset : -offset;
}
// A square given for sente, seen from the examined side.
inline int at(int square) {
    return sente_side() ? square : 110 - square;
}
// Rank and file as the side sees them (10 - r and 10 - f for gote): rank 1 is the enemy's
// back rank.
inline int view_rank(int square) {
    return sente_side() ? rank_of(square) : 10 - rank_of(square);
}
inline int view_file(int square) {
    return sente_side() ? file_of(square) : 10 - file_of(square);
}
// The enemy king's square, 0 when that king is not on the board.
inline int enemy_king() {
    const int k = plan_context.enemy_king_sq;
    return is_board_square(k) ? k : 0;
}
// The enemy king's square from the live piece list, 0 unless the board holds that king there.
inline int placed_enemy_king() {
    return target::king_square(enemy_colour());
}
inline int own(int square) {
    return is_board_square(square) ? attack_map.free.count(square, plan_context.side_index) : 0;
}
inline int opp(int square) {
    return is_board_square(square) ? attack_map.free.count(square, plan_context.enemy_index) : 0;
}
inline int own_attacker(int square, int index) {
    return is_board_square(square)
               ? attack_map.free.attacker(square, plan_context.side_index, index)
               : 0;
}
inline int own_first(int square) {
    return own_attacker(square, 0);
}
inline int opp_attacker(int square, int index) {
    return is_board_square(square)
               ? attack_map.free.attacker(square, plan_context.enemy_index, index)
               : 0;
}
inline int opp_first(int square) {
    return opp_attacker(square, 0);
}
// The code on a board square; a wall for anything else.
inline int code_at(int square) {
    return is_board_square(square) ? cur_board[square] : wall_code;
}
// The kind with its promotion on the square; 0 for an empty or off-board square.
inline int kind_at(int square) {
    return target::kind_at(square);
}
inline bool is_empty(int square) {
    return code_at(square) == empty_code;
}
inline bool is_own(int square) {
    return is_side_piece(code_at(square), side_colour());
}
inline bool is_enemy(int square) {
    return is_enemy_piece(code_at(square), side_colour());
}
// The capture value of the piece on a board square; 0 when there is none.
inline int value_at(int square) {
    const int c = code_at(square);
    return is_piece(c) ? capture_value[kind_of(c)] : 0;
}
// Only the colour bit is compared with the enemy's: for sente (the enemy is gote, colour 0) an
// empty square passes too, for gote it does not. Walls never pass.
inline bool enemy_coloured(int square) {
    return is_board_square(square) && (cur_board[square] & sente_bit) == enemy_colour();
}
inline bool empty_or_enemy(int square) {
    return is_empty(square) || is_enemy(square);
}
// The square holds a piece of that side with exactly that kind (promotion included).
inline bool own_piece(int square, int kind) {
    return is_own(square) && kind_of(code_at(square)) == kind;
}
inline bool enemy_piece(int square, int kind) {
    return is_enemy(square) && kind_of(code_at(square)) == kind;
}
inline bool own_pawn_in_file(int square) {
    return has_pawn_in_file(square, side_colour()) != 0;
}
inline int own_hand(int kind) {
    return hand_count(plan_context.side_index, kind);
}
inline int enemy_hand(int kind) {
    return hand_count(plan_context.enemy_index, kind);
}
inline int own_slot(int kind) {
    return hand_slot(plan_context.side_index, kind);
}
// A drop of the kind onto the square when the side holds one.
inline int drop_from(int kind) {
    return own_hand(kind) > 0 ? own_slot(kind) : 0;
}
// The to byte with the promotion bit when the piece on from may or must promote there.
inline int promoting_when_allowed(int from, int to) {
    return promotion_status_at(from, to) != 0 ? to | promote_flag : to;
}

}  // namespace quendo::plan_view
