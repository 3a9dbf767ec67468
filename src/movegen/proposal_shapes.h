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
inline int rel_rank(int square) {
    return side() == sente ? rank_of(square) : 10 - rank_of(square);
}
inline int code_at(int square) {
    return is_board_square(square) ? cur_board[square] : wall_code;
}
inline bool is_empty(int square) {
    return code_at(square) == empty_code;
}
inline bool owned_by(int square, int who) {
    const int code = code_at(square);
    return is_piece(code) && owner_of(code) == who;
}
inline bool mine(int square) {
    return owned_by(square, side());
}
inline bool theirs(int square) {
    return owned_by(square, enemy());
}
inline bool mine_of_kind(int square, int kind) {
    return mine(square) && kind_of(code_at(square)) == kind;
}
inline int side_count(int square) {
    return is_board_square(square) ? attack_map.free.count(square, proposal_context.side_index) : 0;
}
inline int enemy_count(int square) {
    return is_board_square(square) ? attack_map.free.count(square, proposal_context.enemy_index)
                                   : 0;
}
inline bool rook_kind(int code) {
    return kind_of(code) == kind_rook || kind_of(code) == kind_dragon;
}
// The square of the piece-list slot when it is on the board and held by `who`, else 0.
inline int slot_square(int slot, int who) {
    const int s = cur_piece_list[slot];
    return owned_by(s, who) ? s : 0;
}
// The unit step from `from` to `to` when they share a rank, file or diagonal, else 0.
inline int line_step(int from, int to) {
    const int df = file_of(to) - file_of(from);
    const int dr = rank_of(to) - rank_of(from);
    const int sf = (df > 0) - (df < 0);
    const int sr = (dr > 0) - (dr < 0);
    if (df != 0 && dr != 0 && df != dr && df != -dr) return 0;
    return sf * 10 + sr;
}
// The first square from `square` along `step` that is not empty (a wall ends the walk off the
// board).
inline int first_piece_from(int square, int step) {
    int q = square + step;
    while (is_empty(q)) q += step;
    return q;
}

}  // namespace quendo::proposal_shapes
