/*
 * Sets up and alters a position by hand, keeping three linked tables in step: the board holds
 * piece codes, the piece list maps a slot to its square or hand index, and the slot board maps
 * that place back to the slot. A list entry of 0 means the piece is in the box, which is where
 * removal puts it and where the hand filler and box listing look for it. The whole-position edits
 * write ply 0 and refresh the current pointers last; cycling and removing a single piece refresh
 * first, then work through those pointers.
 */
#include "position/board_edit.h"

#include <cstring>

#include "position/board_tables.h"
#include "position/position_stack.h"

namespace quendo {

namespace {

// The lowest free hand slot of ply 0, raising the hand end when none is free below it.
int take_free_hand_slot() {
    const int end = hand_end[0];
    int hand = first_hand_slot;
    while (hand < end && ply_board[0][hand] != 0) ++hand;
    // The slot is not marked as taken here, so the caller must write its board byte before asking
    // again, or the same index comes back.
    if (hand == end) hand_end[0] = static_cast<std::uint8_t>(end + 1);
    return hand;
}

}  // namespace

void fill_gote_hand() {
    // Stops at 38 so that a boxed king never goes to a hand.
    for (int slot = 1; slot <= 38; ++slot) {
        if (piece_list[0][slot] != 0) continue;
        const int hand = take_free_hand_slot();
        piece_list[0][slot] = static_cast<std::uint8_t>(hand);
        ply_board[0][hand] = static_cast<std::uint8_t>(gote | kind_of_slot(slot));
        slot_board[0][hand] = static_cast<std::uint8_t>(slot);
    }
    refresh_cur_pointers();
}

void edit_swap_sides() {
    // Ply 1 serves as the unturned source and loses its former contents; turning in place would
    // read squares already overwritten.
    copy_ply(0, 1);
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    const std::uint8_t* old_board = ply_board[1];
    const std::uint8_t* old_slots = slot_board[1];
    for (int square = 11; square <= 99; ++square) {
        if (!is_board_square(square)) continue;
        const int mirrored = mirror_square(square);
        const int code = old_board[mirrored];
        board[square] = static_cast<std::uint8_t>(code == 0 ? 0 : code ^ sente_bit);
        slots[square] = code == 0 ? 0 : old_slots[mirrored];
    }
    for (int slot = 1; slot <= 40; ++slot) {
        const int at = piece_list[0][slot];
        // Boxed pieces (0) and hand indices keep their entries, since only board squares are
        // mirrored.
        if (is_board_square(at)) piece_list[0][slot] = static_cast<std::uint8_t>(mirror_square(at));
    }
    for (int hand = first_hand_slot; hand < hand_end[0]; ++hand)
        if (board[hand] != 0) board[hand] ^= sente_bit;
    teban = opponent_of(teban);
    refresh_cur_pointers();
}

void edit_tsume_start() {
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    for (int square = 11; square <= 99; ++square) {
        if (!is_board_square(square)) continue;
        board[square] = 0;
        slots[square] = 0;
    }
    // Slot k goes to hand index first_hand_slot + k - 1, so no search for a free index is needed.
    for (int slot = 1; slot <= 38; ++slot) {
        const int hand = first_hand_slot + slot - 1;
        list[slot] = static_cast<std::uint8_t>(hand);
        board[hand] = static_cast<std::uint8_t>(gote | kind_of_slot(slot));
        slots[hand] = static_cast<std::uint8_t>(slot);
    }
    hand_end[0] = static_cast<std::uint8_t>(hand_slot_limit);
    // Sente's king starts in the box.
    list[sente_king_slot] = 0;
    list[gote_king_slot] = 51;
    slots[51] = 40;
    board[51] = gote | kind_king;
    teban = sente;
    refresh_cur_pointers();
}

void edit_clear_board() {
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    for (int square = 11; square <= 99; ++square) {
        if (!is_board_square(square)) continue;
        board[square] = 0;
        slots[square] = 0;
    }
    // Old hand bytes may remain past this end, but the hand scan stops at it and never reads them.
    hand_end[0] = first_hand_slot;
    std::memset(piece_list[0] + 1, 0, piece_slots - 1);
    refresh_cur_pointers();
}

// Returns 1 when the piece changed, 0 when it was left alone. The piece keeps its slot, so only
// the board byte is written.
int edit_cycle_piece(int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    std::uint8_t* board = cur_board;
    const int code = board[square];
    // An empty square has nothing to cycle; flipping its "side" would put a phantom piece there.
    if (code == 0) return 0;
    if (is_king(code)) {
        const int other = cur_piece_list[sente_king_slot] == square
                              ? cur_piece_list[gote_king_slot]
                              : cur_piece_list[sente_king_slot];
        // The two kings must stay on opposite sides.
        if (other > 10 && owner_of(board[other]) != owner_of(code)) return 0;
        board[square] = static_cast<std::uint8_t>(code ^ sente_bit);
    } else if (kind_of(code) == kind_gold) {
        board[square] = static_cast<std::uint8_t>(code ^ sente_bit);
    } else if (is_promoted(code)) {
        // Flips promotion and owner together. For an unpromoted kind k the cycle is 0x80|k,
        // 0x88|k, k, 0x08|k, then 0x80|k again.
        board[square] = static_cast<std::uint8_t>(code ^ 0x88);
    } else {
        board[square] = static_cast<std::uint8_t>(code | promoted_bit);
    }
    return 1;
}

void edit_remove_piece(int square) {
    refresh_cur_pointers();
    // The slot entry of an empty square is stale: following it would send another piece to
    // the box while it still stands on the board.
    if (!is_board_square(square) || !is_piece(cur_board[square])) return;
    // Read before the byte is cleared, as it is the only link back to the list entry.
    const int slot = cur_slot_board[square];
    cur_slot_board[square] = 0;
    cur_board[square] = 0;
    cur_piece_list[slot] = 0;
}

// Gives one entry per kind with a boxed piece, naming its lowest free slot, kings first. Entries
// are packed to the front and the rest stay zeroed.
void list_piece_box(piece_box_entry out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = {};
    int next = 0;
    for (int kind = kind_king; kind >= kind_pawn; --kind) {
        for (int slot = slot_range[kind].first; slot <= slot_range[kind].last; ++slot) {
            if (piece_list[0][slot] != 0) continue;
            out[next++] = {kind, slot};
            break;
        }
    }
}

}  // namespace quendo
