#include "position/hand_tally.h"

#include "position/position_stack.h"

namespace quendo {

std::uint8_t hand_tally[2][16];

namespace {

// The lowest hand slot of cur_ply holding exactly the code, 0 when none.
int lowest_slot_holding(int code) {
    const std::uint8_t* board = ply_board[cur_ply];
    const int end = hand_end[cur_ply];
    for (int hand = first_hand_slot; hand < end; ++hand)
        if (board[hand] == code) return hand;
    return 0;
}

void set_slot(std::uint8_t* block, int kind, int code) {
    block[2 * kind + 1] = static_cast<std::uint8_t>(lowest_slot_holding(code));
}

// with_slots: keep the slot bytes current (the tally form) or leave them (the count form).
void tally_make(int from, int piece, int captured, bool with_slots) {
    const int side = owner_of(piece);
    std::uint8_t* block = hand_tally[side_index(side)];
    if (is_drop_from(from)) {
        const int kind = piece & 7;
        --block[0];
        if (--block[2 * kind] > 0 && with_slots) set_slot(block, kind, piece);
    } else if (captured != 0) {
        const int kind = captured & 7;
        ++block[0];
        ++block[2 * kind];
        // The captured piece may have filled a free slot below the one the tally names; the
        // tally always names the lowest, as a recount would.
        if (with_slots) set_slot(block, kind, kind | side);
    }
}

void tally_unmake(int from, int piece, int captured, bool with_slots) {
    const int side = owner_of(piece);
    std::uint8_t* block = hand_tally[side_index(side)];
    if (is_drop_from(from)) {
        const int kind = piece & 7;
        ++block[0];
        ++block[2 * kind];
        // Searched again even when other pieces of the kind are in hand: the drop may have come
        // from the lowest slot, and the tally must name the same slot as before the move.
        if (with_slots) set_slot(block, kind, piece);
    } else if (captured != 0) {
        const int kind = captured & 7;
        --block[0];
        if (--block[2 * kind] > 0 && with_slots) set_slot(block, kind, kind | side);
    }
}

}  // namespace

void hand_tally_make(int from, int piece, int captured) {
    tally_make(from, piece, captured, true);
}
void hand_count_make(int from, int piece, int captured) {
    tally_make(from, piece, captured, false);
}
void hand_tally_unmake(int from, int piece, int captured) {
    tally_unmake(from, piece, captured, true);
}
void hand_count_unmake(int from, int piece, int captured) {
    tally_unmake(from, piece, captured, false);
}

namespace {

// Clears the counts of the chosen sides (slot bytes stay) and recounts them, walking the hand
// slots downwards so that each kind's slot byte ends at its lowest slot.
void recount(bool gote_block, bool sente_block) {
    for (int index = 0; index < 2; ++index) {
        if (index == 0 ? !gote_block : !sente_block) continue;
        hand_tally[index][0] = 0;
        for (int kind = 1; kind <= 7; ++kind) hand_tally[index][2 * kind] = 0;
    }
    const std::uint8_t* board = ply_board[cur_ply];
    for (int hand = hand_end[cur_ply] - 1; hand >= first_hand_slot; --hand) {
        const int code = board[hand];
        if (code == 0) continue;
        const int index = side_index(owner_of(code));
        if (index == 0 ? !gote_block : !sente_block) continue;
        const int kind = code & 7;
        std::uint8_t* block = hand_tally[index];
        ++block[0];
        ++block[2 * kind];
        block[2 * kind + 1] = static_cast<std::uint8_t>(hand);
    }
}

}  // namespace

void count_hands() {
    recount(true, true);
}

void count_hand(int side) {
    recount(side == gote, side == sente);
}

}  // namespace quendo
