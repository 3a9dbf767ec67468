/*
 * Makes moves by copying the parent ply and changing the copy, so going back is mostly a matter of
 * lowering cur_ply. A push raises cur_ply, copies, then runs make_move, which uses capture_to_hand
 * and move_piece to keep board, slot board and piece list in step. The position key and the hand
 * tallies exist once for the whole stack, so a pop has to reverse them from the move it is given.
 * unmake_move is the other way back: it rewrites the current ply in place and leaves cur_ply
 * alone.
 */
#include "position/position_stack.h"

#include <cassert>
#include <cstring>

#include "position/zobrist.h"

namespace quendo {

std::uint8_t ply_board[ply_count][board_bytes];
std::uint8_t slot_board[ply_count][board_bytes];
std::uint8_t piece_list[ply_count][piece_slots];
std::uint8_t hand_end[ply_count];

int cur_ply = 0;
std::uint8_t* cur_board = ply_board[0];
std::uint8_t* cur_piece_list = piece_list[0];
std::uint8_t* cur_slot_board = slot_board[0];
int teban = sente;
int cur_move_no = 0;
move_pair cur_move;
std::uint32_t node_count = 0;

void copy_ply(int a, int b) {
    // Must be at least 11: a ply whose hand end is still 0 would give the copies below a negative
    // length.
    const int end = hand_end[a];
    hand_end[b] = static_cast<std::uint8_t>(end);
    // Only the live part: walls 0..10 and 100..110 are written once at start-up, and bytes at
    // or above the hand end are never read.
    std::memcpy(ply_board[b] + 11, ply_board[a] + 11, end - 11);
    std::memcpy(slot_board[b] + 11, slot_board[a] + 11, end - 11);
    std::memcpy(piece_list[b] + 1, piece_list[a] + 1, piece_slots - 1);
}

int copy_parent_ply() {
    // A search that runs past the top of the stack would write beyond the last ply.
    assert(cur_ply >= 1 && cur_ply <= max_ply && "position stack overflow");
    if (cur_ply < 1 || cur_ply > max_ply) return stack_full;
    copy_ply(cur_ply - 1, cur_ply);
    refresh_cur_pointers();
    return 0;
}

// Has to run before move_piece overwrites the square, while the captured code and its slot can
// still be read there.
void capture_to_hand(int square) {
    refresh_cur_pointers();
    std::uint8_t* board = cur_board;
    const int slot = cur_slot_board[square];
    cur_slot_board[square] = 0;
    int hand = first_hand_slot;
    const int end = hand_end[cur_ply];
    while (hand < end && board[hand] != 0) ++hand;
    // The hand end grows only when no slot is free: with 111 and 112 taken and end 113, the piece
    // goes to 113 and the end becomes 114.
    if (hand == end) hand_end[cur_ply] = static_cast<std::uint8_t>(end + 1);
    cur_piece_list[slot] = static_cast<std::uint8_t>(hand);
    cur_slot_board[hand] = static_cast<std::uint8_t>(slot);
    // For example 0x89 becomes 0x01 and 0x07 becomes 0x87. A king is kept apart because clearing
    // bit 3 would wipe out its kind.
    const int code = board[square];
    // The captured piece changes side; anything but a king also drops its promotion.
    board[hand] =
        static_cast<std::uint8_t>(is_king(code) ? code ^ sente_bit : (code ^ 0x88) & 0xF7);
    board[square] = 0;
}

// The index to must be empty and differ from the index from; the piece list entry of a piece still
// standing there would go on naming that square.
void move_piece(int from, int to) {
    refresh_cur_pointers();
    const int slot = cur_slot_board[from];
    cur_piece_list[slot] = static_cast<std::uint8_t>(to);
    cur_board[to] = cur_board[from];
    cur_board[from] = 0;
    cur_slot_board[from] = 0;
    cur_slot_board[to] = static_cast<std::uint8_t>(slot);
}

void make_move(int move) {
    ++node_count;
    refresh_cur_pointers();
    const int from = move_from(move);
    int to = move_to(move);
    if (to <= 10) return;
    std::uint8_t* board = cur_board;
    const bool promoting = promotes(to);
    if (promoting) {
        to = target_of(to);
        board[from] |= promoted_bit;
    }
    const int captured = board[to];
    if (captured != 0) {
        hash_xor_piece(owner_of(captured), captured, to, 0);
        capture_to_hand(to);
    }
    const int piece = board[from];
    const int side = owner_of(piece);
    // Swaps the unpromoted code for the promoted one on the from square, because the call after
    // this block takes the promoted code away from there.
    if (promoting) {
        hash_xor_piece(side, unpromote_code(piece), from, 0);
        hash_xor_piece(side, piece, from, 0);
    }
    hash_xor_piece(side, piece, from, to);
    move_piece(from, to);
}

void make_current_move() {
    make_move(move_word(cur_move.from, cur_move.to));
}

int push_move(int from, int to, int piece, int captured) {
    assert(cur_ply < max_ply && "position stack overflow");
    if (cur_ply >= max_ply) return stack_full;
    ++cur_ply;
    copy_parent_ply();
    if (to != 0) {
        make_move(move_word(from, to));
        hand_tally_make(from, piece, captured);
    }
    return 0;
}

int push_move_fast(int from, int to) {
    assert(cur_ply < max_ply && "position stack overflow");
    if (cur_ply >= max_ply) return stack_full;
    ++cur_ply;
    copy_parent_ply();
    if (to != 0) make_move(move_word(from, to));
    return 0;
}

void pop_move(int from, int to, int piece, int captured) {
    assert(cur_ply > 0 && "pop below the game position");
    --cur_ply;
    refresh_cur_pointers();
    if (to >= 11) {
        hand_tally_unmake(from, piece, captured);
        unhash_popped_move(from, to, captured);
    }
}

// Pairs with push_move_fast; after push_move the hand tallies would keep the move's changes.
void pop_move_fast(int from, int to, int /*piece*/, int captured) {
    assert(cur_ply > 0 && "pop below the game position");
    --cur_ply;
    refresh_cur_pointers();
    if (to >= 11) unhash_popped_move(from, to, captured);
}

int unmake_move(int from, int to, int piece, int captured) {
    refresh_cur_pointers();
    if (to <= 10) return 0;
    std::uint8_t* board = cur_board;
    std::uint8_t* slots = cur_slot_board;
    if (promotes(to)) {
        to = target_of(to);
        piece = unpromote_code(piece);
    }
    if (!is_drop_from(from)) board[from] = static_cast<std::uint8_t>(piece);
    board[to] = static_cast<std::uint8_t>(captured);

    int result = 0;
    int captured_slot = 0;
    if (captured != 0) {
        const int in_hand = is_king(captured) ? captured ^ sente_bit : (captured ^ 0xF8) & 0x87;
        // Searches downwards, while a capture fills the lowest free slot, so an equal piece may be
        // taken instead. With pawns in 111 and 113, a captured pawn goes to 112 but 113 is emptied
        // here; the hand is the same, only its slots differ.
        int hand = hand_end[cur_ply] - 1;
        while (hand >= first_hand_slot && board[hand] != in_hand) --hand;
        if (hand >= first_hand_slot) {
            board[hand] = 0;
            captured_slot = slots[hand];
            slots[hand] = 0;
        } else {
            result = -1;
        }
    }

    int back = from;
    if (is_drop_from(from)) {
        // A drop goes back into the slot it came from when that slot is still free.
        const int end = hand_end[cur_ply];
        if (!(from < end && board[from] == 0)) {
            back = first_hand_slot;
            while (back < end && board[back] != 0) ++back;
            if (back == end) hand_end[cur_ply] = static_cast<std::uint8_t>(end + 1);
        }
        board[back] = static_cast<std::uint8_t>(piece);
    }
    // Read before the entry of the target square is overwritten with the captured piece's slot.
    const int moved_slot = slots[to];
    slots[back] = static_cast<std::uint8_t>(moved_slot);
    slots[to] = static_cast<std::uint8_t>(captured_slot);
    cur_piece_list[moved_slot] = static_cast<std::uint8_t>(back);
    if (captured != 0 && captured_slot != 0)
        cur_piece_list[captured_slot] = static_cast<std::uint8_t>(to);
    return result;
}

int find_hand_slot(int side, int kind) {
    refresh_cur_pointers();
    const int wanted = side | kind;
    const int end = hand_end[cur_ply];
    for (int hand = first_hand_slot; hand < end; ++hand)
        if (cur_board[hand] == wanted) return hand;
    // A kind is below 11 and hand slots start at 111, so callers can tell a miss from a slot.
    return kind;
}

}  // namespace quendo
