// Every legal move of a side, found the plain way: each piece's move targets with and without
// the promotion mark and each drop of each held kind on each empty square, judged by
// check_move alone. Used where completeness matters more than speed: the checkmate test of
// the game, the move counts of the driver, and the tests of the faster generators.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/position_stack.h"

namespace quendo {

// The lowest hand slot of cur_ply holding each kind 1..7 of the side (0 when none), from the
// hand slots themselves, not from hand_tally.
void hand_slots_by_kind(int side, int (&slot)[8]);

// Calls fn(from, to, code) for every candidate of the side on cur_ply, code being check_move's
// answer; stops early and returns true when fn returns true.
template <class Fn>
bool for_each_candidate(int side, Fn&& fn) {
    side = side ? sente : gote;
    refresh_cur_pointers();
    for (int slot = 1; slot <= 40; ++slot) {
        const int from = cur_piece_list[slot];
        if (!is_board_square(from) || !is_side_piece(cur_board[from], side)) continue;
        sq_list targets;
        move_targets(from, side, targets);
        for (int i = 0; i < targets.count; ++i)
            for (int mark : {0, promote_flag}) {
                const int to = targets.square[i] | mark;
                if (fn(from, to, check_move(from, to, side))) return true;
            }
    }
    int slot_of[8];
    hand_slots_by_kind(side, slot_of);
    for (int kind = 1; kind <= 7; ++kind) {
        if (slot_of[kind] == 0) continue;
        for (int to = 11; to <= 99; ++to) {
            if (!is_board_square(to) || cur_board[to] != empty_code) continue;
            if (fn(slot_of[kind], to, check_move(slot_of[kind], to, side))) return true;
        }
    }
    return false;
}

// The number of legal moves of the side on cur_ply, and whether there is one.
int count_legal_moves(int side);
bool has_legal_move(int side);

}  // namespace quendo
