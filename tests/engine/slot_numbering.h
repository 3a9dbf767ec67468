// Piece-list slots numbered from the side to move, so that a position and its mirror image
// visit their pieces in the same order: generators walk slots, attacker lists follow slot
// order, and a position text assigns slots in its own reading order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo::test {

// Gives the board pieces their piece-list slots kind by kind in board order seen from the side
// (its own pieces first), hand pieces after them, and rebuilds the maps.
inline void number_pieces_from_side(int side) {
    int next_slot[9] = {0, 1, 19, 23, 27, 31, 35, 37, 39};
    std::uint8_t list[piece_slots] = {};
    std::uint8_t slots[board_bytes] = {};
    auto give = [&](int index) {
        const int code = cur_board[index];
        const int kind = unpromoted_kind(code);
        const int slot = kind == kind_king ? king_slot(owner_of(code)) : next_slot[kind]++;
        list[slot] = static_cast<std::uint8_t>(index);
        slots[index] = static_cast<std::uint8_t>(slot);
    };
    for (const int owner : {side, opponent_of(side)})
        for (int q = 11; q <= 99; ++q) {
            const int s = side ? q : 110 - q;
            if (is_board_square(s) && is_piece(cur_board[s]) && owner_of(cur_board[s]) == owner)
                give(s);
        }
    // Only the live hand: the bytes above the ply's hand end hold whatever an earlier line
    // left on this ply of the stack.
    for (int h = first_hand_slot; h < hand_end[cur_ply] && h < hand_slot_limit; ++h)
        if (cur_slot_board[h]) give(h);
    std::copy(std::begin(list), std::end(list), cur_piece_list);
    std::copy(std::begin(slots), std::end(slots), cur_slot_board);
    build_attack_maps();
}

// Gives the pieces the slots a game from the starting position would: within each kind's
// range sente's pieces take the odd slots and gote's the even ones (the pairs of the starting
// list, which the castle plans name), each colour's pieces in board order seen from its own
// side, then its hand pieces; a colour with more pieces than its half of the range takes the
// slots the other colour left, from the bottom. The mirror image gives the mirrored piece the
// other slot of the same pair. Rebuilds the maps.
inline void number_pieces_in_pairs() {
    constexpr int first[9] = {0, 1, 19, 23, 27, 31, 35, 37, 39};
    constexpr int last[9] = {0, 18, 22, 26, 30, 34, 36, 38, 40};
    std::vector<int> pieces[2][9];  // by side index and unpromoted kind
    for (int side : {sente, gote}) {
        const int index = side ? 1 : 0;
        for (int q = 11; q <= 99; ++q) {
            const int s = side ? q : 110 - q;
            if (is_board_square(s) && is_piece(cur_board[s]) && owner_of(cur_board[s]) == side)
                pieces[index][unpromoted_kind(cur_board[s])].push_back(s);
        }
        for (int h = first_hand_slot; h < hand_end[cur_ply] && h < hand_slot_limit; ++h)
            if (cur_slot_board[h] && owner_of(cur_board[h]) == side)
                pieces[index][unpromoted_kind(cur_board[h])].push_back(h);
    }
    std::uint8_t list[piece_slots] = {};
    std::uint8_t slots[board_bytes] = {};
    for (int kind = 1; kind <= 8; ++kind) {
        std::size_t taken[2] = {0, 0};
        // Home slots first: sente's odd offsets, gote's even ones.
        for (int index : {1, 0})
            for (int slot = first[kind] + (index ? 0 : 1);
                 slot <= last[kind] && taken[index] < pieces[index][kind].size(); slot += 2) {
                list[slot] = static_cast<std::uint8_t>(pieces[index][kind][taken[index]++]);
            }
        for (int index : {1, 0})
            for (int slot = first[kind];
                 slot <= last[kind] && taken[index] < pieces[index][kind].size(); ++slot)
                if (!list[slot])
                    list[slot] = static_cast<std::uint8_t>(pieces[index][kind][taken[index]++]);
    }
    for (int slot = 1; slot < piece_slots; ++slot)
        if (list[slot]) slots[list[slot]] = static_cast<std::uint8_t>(slot);
    std::copy(std::begin(list), std::end(list), cur_piece_list);
    std::copy(std::begin(slots), std::end(slots), cur_slot_board);
    build_attack_maps();
}

}  // namespace quendo::test
