// Every legal move of a side, found the plain way: each piece's move targets with and without
// the promotion mark and each drop of each held kind on each empty square, each judged as
// check_move judges it. Used where completeness matters more than speed: the checkmate test of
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
// answer; stops early and returns true when fn returns true. fn may make moves but must take
// them back before it returns. The king, its check and the pieces that guard its lines are
// found once for the position (move_walk_facts), so most candidates need no king test.
template <class Fn>
bool for_each_candidate(int side, Fn&& fn) {
    side = side ? sente : gote;
    move_walk_facts facts;
    gather_move_walk_facts(side, facts);
    for (int slot = 1; slot <= 40; ++slot) {
        refresh_cur_pointers();
        const int from = cur_piece_list[slot];
        if (!is_board_square(from) || !is_side_piece(cur_board[from], side)) continue;
        sq_list targets;
        move_targets(from, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            int codes[2];
            check_target_move(facts, from, targets.square[i], codes);
            if (fn(from, targets.square[i], codes[0])) return true;
            if (fn(from, targets.square[i] | promote_flag, codes[1])) return true;
        }
    }
    int slot_of[8];
    hand_slots_by_kind(side, slot_of);
    for (int kind = 1; kind <= 7; ++kind) {
        if (slot_of[kind] == 0) continue;
        for (int to = 11; to <= 99; ++to) {
            refresh_cur_pointers();
            if (!is_board_square(to) || cur_board[to] != empty_code) continue;
            if (fn(slot_of[kind], to, check_drop_move(facts, slot_of[kind], to))) return true;
        }
    }
    return false;
}

// The number of legal moves of the side on cur_ply, and whether there is one.
int count_legal_moves(int side);
bool has_legal_move(int side);

}  // namespace quendo
