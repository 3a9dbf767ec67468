/*
 * Copies whole positions between the arrays of the position stack and snapshots kept outside it.
 * Saving reads ply 0 and teban, while loading can fill any ply and then refreshes the cur
 * pointers. start_position is the shared snapshot that save_start_position overwrites and
 * restore_start_position reads back.
 */
#include "position/snapshot.h"

#include <cstring>

#include "position/board_tables.h"
#include "position/position_stack.h"

namespace quendo {

position_snapshot start_position;
std::uint8_t custom_start_flag = 0;

void init_start_position() {
    position_snapshot& s = start_position;
    s = position_snapshot{};
    std::memcpy(s.board, static_start_board, sizeof static_start_board);
    for (int index = 100; index <= 110; ++index) s.board[index] = wall_code;
    s.hand_end = first_hand_slot;
    std::memcpy(s.piece_list, static_start_list, sizeof static_start_list);
    // slot_board is the inverse of piece_list, so it is derived from the list just copied; slot 0
    // holds no piece and is skipped.
    for (int slot = 1; slot < piece_slots; ++slot)
        s.slot_board[s.piece_list[slot]] = static_cast<std::uint8_t>(slot);
    s.side_to_move = sente;
    custom_start_flag = 0;
}

void load_snapshot(const position_snapshot& snapshot, int ply) {
    std::memcpy(ply_board[ply], snapshot.board, board_bytes);
    std::memcpy(slot_board[ply], snapshot.slot_board, board_bytes);
    std::memcpy(piece_list[ply], snapshot.piece_list, piece_slots);
    hand_end[ply] = snapshot.hand_end;
    // teban belongs to the game position at ply 0, so loading another ply leaves it alone.
    if (ply == 0) teban = snapshot.side_to_move;
    refresh_cur_pointers();
}

void restore_start_position(int ply) {
    load_snapshot(start_position, ply);
}

void save_position_snapshot(position_snapshot& snapshot) {
    std::memcpy(snapshot.board, ply_board[0], board_bytes);
    std::memcpy(snapshot.slot_board, slot_board[0], board_bytes);
    std::memcpy(snapshot.piece_list, piece_list[0], piece_slots);
    snapshot.hand_end = hand_end[0];
    snapshot.side_to_move = static_cast<std::uint8_t>(teban);
}

void save_start_position() {
    save_position_snapshot(start_position);
}

}  // namespace quendo
