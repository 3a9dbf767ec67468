// Small readers shared by the king-guard rules: every one answers for the side and enemy of
// the most recent gen_king_guard run (guard_context), on cur_ply's board and free map.
#pragma once

#include "movegen/king_guard.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo::guard_support {

inline int front_step() {
    return guard_context.guard_side == sente ? -1 : 1;
}

inline int enemy_count(int square) {
    return attack_map.free.count(square, guard_context.guard_enemy_index);
}

inline int own_count(int square) {
    return attack_map.free.count(square, guard_context.guard_index);
}

// The first enemy attacker of a board square (0 when none).
inline int first_enemy_attacker(int square) {
    return attack_map.free.first(square, guard_context.guard_enemy_index);
}

inline int kind_at(int square) {
    return is_board_square(square) ? kind_of(cur_board[square]) : 0;
}

inline bool own_piece_at(int square) {
    return is_board_square(square) && is_side_piece(cur_board[square], guard_context.guard_side);
}

inline bool empty_at(int square) {
    return is_board_square(square) && cur_board[square] == empty_code;
}

// The hand slot of the guarded side's pawn, 0 when it holds none.
inline int own_pawn_slot() {
    const int i = guard_context.guard_index;
    return hand_count(i, kind_pawn) ? hand_slot(i, kind_pawn) : 0;
}

}  // namespace quendo::guard_support
