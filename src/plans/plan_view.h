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
inline int off(int d) {
    return sente_side() ? d : -d;
}
// A square given for sente, seen from the examined side.
inline int at(int s) {
    return sente_side() ? s : 110 - s;
}
// Rank and file as the side sees them (10 - r and 10 - f for gote): rank 1 is the enemy's
// back rank.
inline int view_rank(int s) {
    return sente_side() ? rank_of(s) : 10 - rank_of(s);
}
inline int view_file(int s) {
    return sente_side() ? file_of(s) : 10 - file_of(s);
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
inline int own(int s) {
    return is_board_square(s) ? attack_map.free.count(s, plan_context.side_index) : 0;
}
inline int opp(int s) {
    return is_board_square(s) ? attack_map.free.count(s, plan_context.enemy_index) : 0;
}
inline int own_attacker(int s, int i) {
    return is_board_square(s) ? attack_map.free.attacker(s, plan_context.side_index, i) : 0;
}
inline int own_first(int s) {
    return own_attacker(s, 0);
}
inline int opp_attacker(int s, int i) {
    return is_board_square(s) ? attack_map.free.attacker(s, plan_context.enemy_index, i) : 0;
}
inline int opp_first(int s) {
    return opp_attacker(s, 0);
}
// The code on a board square; a wall for anything else.
inline int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
// The kind with its promotion on the square; 0 for an empty or off-board square.
inline int kind_at(int s) {
    return target::kind_at(s);
}
inline bool is_empty(int s) {
    return code_at(s) == empty_code;
}
inline bool is_own(int s) {
    return is_side_piece(code_at(s), side_colour());
}
inline bool is_enemy(int s) {
    return is_enemy_piece(code_at(s), side_colour());
}
// The capture value of the piece on a board square; 0 when there is none.
inline int value_at(int s) {
    const int c = code_at(s);
    return is_piece(c) ? capture_value[kind_of(c)] : 0;
}
// Only the colour bit is compared with the enemy's: for sente (the enemy is gote, colour 0) an
// empty square passes too, for gote it does not. Walls never pass.
inline bool enemy_coloured(int s) {
    return is_board_square(s) && (cur_board[s] & sente_bit) == enemy_colour();
}
inline bool empty_or_enemy(int s) {
    return is_empty(s) || is_enemy(s);
}
// The square holds a piece of that side with exactly that kind (promotion included).
inline bool own_piece(int s, int kind) {
    return is_own(s) && kind_of(code_at(s)) == kind;
}
inline bool enemy_piece(int s, int kind) {
    return is_enemy(s) && kind_of(code_at(s)) == kind;
}
inline bool own_pawn_in_file(int s) {
    return has_pawn_in_file(s, side_colour()) != 0;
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
