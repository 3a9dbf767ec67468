#include "tsume/defence_gen.h"

#include <cstdlib>
#include <initializer_list>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"

namespace quendo {

void tsume_king_escapes(int K, int D, int) {
    static const int sente_order[8] = {-1, -11, 9, -10, 10, 11, -9, 1};
    refresh_cur_pointers();
    const int attacker = opponent_of(D);
    movlist_t& list = cur_movlist();
    const std::uint8_t king = cur_board[K];
    // Lifted, the king no longer shields the squares behind it from a checking slider.
    cur_board[K] = 0;
    for (int i = 0; i < 8 && !list.full(); ++i) {
        const int t = K + (D ? sente_order[i] : -sente_order[i]);
        if (!is_board_square(t)) continue;
        const int c = cur_board[t];
        if (c && owner_of(c) != attacker) continue;
        if (is_attacked_on(cur_board, t, attacker)) continue;
        list.entry[list.count++] =
            movlist_entry{static_cast<std::uint8_t>(K),
                          static_cast<std::uint8_t>(t),
                          static_cast<std::uint8_t>(40 + piece_values.value[c & 15]),
                          0,
                          0,
                          0};
    }
    cur_board[K] = king;
}

int movlist_add_takers_of(int S, int side, int x) {
    refresh_cur_pointers();
    cur_movlist().count = 0;
    build_pin_lists();
    sq_list from;
    attackers_of(S, side, 10, from);
    for (int i = 0; i < from.count; ++i) {
        const int f = from.square[i];
        if (f == x || is_king(cur_board[f])) continue;
        movlist_add_promo(f, S, 5);
    }
    return cur_movlist().count;
}

int tsume_cannot_mate(int attacker) {
    refresh_cur_pointers();
    const int a = side_index(attacker), d = 1 - a;
    int board_pieces = 0;
    int only = 0;
    // Once two pieces are counted, any further piece of the side from slot 18 on answers 0.
    // The side's own king (slot 39 or 40) is such a piece, so when it stands on the board the
    // walk need not go on.
    const int own_king = cur_piece_list[king_slot(attacker)];
    const bool king_on_board =
        is_board_square(own_king) && owner_of(cur_board[own_king]) == attacker;
    for (int slot = 1; slot <= 40; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || owner_of(cur_board[s]) != attacker) continue;
        if (board_pieces >= 2 && slot >= 18) return 0;
        ++board_pieces;
        only = cur_board[s];
        if (board_pieces == 2 && king_on_board && slot < 39) return 0;
    }
    const auto held = [&](int side, int kind) { return hand_count(side, kind) > 0; };
    const int non_pawns = hand_total(a) - hand_count(a, kind_pawn);
    if (board_pieces == 0) {
        if (!held(a, kind_lance) && !held(a, kind_knight) && !held(a, kind_bishop) &&
            !held(a, kind_rook))
            return 1;
        // The defender blocks a lone long-range check next to its king, and the king then
        // takes whatever captures there. That needs a piece it may drop on any square:
        // a lance or knight may be barred from its last ranks.
        const bool defender_blocks = held(d, kind_silver) || held(d, kind_gold) ||
                                     held(d, kind_bishop) || held(d, kind_rook);
        if (defender_blocks && !held(a, kind_knight) && non_pawns <= 1) return 4;
        const int K = cur_piece_list[opponent_king_slot(attacker)];
        if (hand_total(a) == 1 && held(a, kind_knight) && is_board_square(K)) {
            for (int step : {-10, -11, -1, 9, 10, 11, 1, -9})
                if (is_board_square(K + step) && !cur_board[K + step]) return 5;
        }
    }
    if (non_pawns > 0) return 0;
    if (board_pieces == 0) return 2;
    bool all_pawns = true;
    for (int slot = 1; slot <= 40; ++slot) {
        const int s = cur_piece_list[slot];
        if (is_board_square(s) && owner_of(cur_board[s]) == attacker &&
            (cur_board[s] & 15) != kind_pawn)
            all_pawns = false;
    }
    if (all_pawns) return 2;
    const int k = only & 15;
    if (board_pieces == 1 && k != kind_lance && k != kind_knight && k != kind_bishop &&
        k != kind_rook && k != kind_horse && k != kind_dragon)
        return 3;
    return 0;
}

}  // namespace quendo
