// Shape readers shared by the attack proposers. Shapes are written for sente: at(o) turns a
// sente offset into the side's own (gote mirrors every square to 110 - s, so offsets change
// sign) and rel_rank counts ranks from the side's point of view (1 = the enemy's back rank).
// Every reader works on proposal_context, which gen_attack_proposals fills first.
#pragma once

#include "movegen/attack_proposals.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo::proposal_shapes {

inline bool in_hand(int kind) {
    return hand_count(proposal_context.side_index, kind) != 0;
}
inline int side() {
    return proposal_context.side_colour;
}
inline int enemy() {
    return proposal_context.enemy_colour;
}
inline int at(int offset) {
    return side() == sente ? offset : -offset;
}
inline int rel_rank(int s) {
    return side() == sente ? rank_of(s) : 10 - rank_of(s);
}
inline int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
inline bool is_empty(int s) {
    return code_at(s) == empty_code;
}
inline bool owned_by(int s, int who) {
    const int code = code_at(s);
    return is_piece(code) && owner_of(code) == who;
}
inline bool mine(int s) {
    return owned_by(s, side());
}
inline bool theirs(int s) {
    return owned_by(s, enemy());
}
inline bool mine_of_kind(int s, int kind) {
    return mine(s) && kind_of(code_at(s)) == kind;
}
inline int side_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, proposal_context.side_index) : 0;
}
inline int enemy_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, proposal_context.enemy_index) : 0;
}
inline bool rook_kind(int code) {
    return kind_of(code) == kind_rook || kind_of(code) == kind_dragon;
}
// The square of the piece-list slot when it is on the board and held by `who`, else 0.
inline int slot_square(int slot, int who) {
    const int s = cur_piece_list[slot];
    return owned_by(s, who) ? s : 0;
}
// The unit step from a to b when they share a rank, file or diagonal, else 0.
inline int line_step(int a, int b) {
    const int df = file_of(b) - file_of(a);
    const int dr = rank_of(b) - rank_of(a);
    const int sf = (df > 0) - (df < 0);
    const int sr = (dr > 0) - (dr < 0);
    if (df != 0 && dr != 0 && df != dr && df != -dr) return 0;
    return sf * 10 + sr;
}
// The first square from s along step that is not empty (a wall ends the walk off the board).
inline int first_piece_from(int s, int step) {
    int q = s + step;
    while (is_empty(q)) q += step;
    return q;
}

}  // namespace quendo::proposal_shapes
