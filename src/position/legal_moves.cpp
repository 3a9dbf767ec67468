/*
 * Counts a side's legal moves or looks for a first one through callbacks on for_each_candidate,
 * which takes its drops from hand_slots_by_kind.
 */
#include "position/legal_moves.h"

namespace quendo {

void hand_slots_by_kind(int side, int (&slot)[8]) {
    refresh_cur_pointers();
    for (int& s : slot) s = 0;
    const int end = hand_end[cur_ply];
    // Downwards, so that the last write for each kind is its lowest slot.
    for (int hand = end - 1; hand >= first_hand_slot; --hand) {
        const int code = cur_board[hand];
        if (!is_side_piece(code, side ? sente : gote)) continue;
        const int kind = code & 0x0F;
        if (kind >= 1 && kind <= 7) slot[kind] = hand;
    }
}

int count_legal_moves(int side) {
    int count = 0;
    for_each_candidate(side, [&](int, int, int code) {
        if (code == move_legal) ++count;
        // False keeps the walk going to the end.
        return false;
    });
    return count;
}

bool has_legal_move(int side) {
    return for_each_candidate(side, [](int, int, int code) { return code == move_legal; });
}

}  // namespace quendo
