// Position snapshots: a whole position with its side to move, kept outside the stack. The
// record's start position is one; the root snapshot of the rules code is another.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

struct position_snapshot {
    std::uint8_t board[board_bytes] = {};  // ply_board indexes 0..148
    std::uint8_t hand_end = first_hand_slot;
    std::uint8_t piece_list[piece_slots] = {};  // slots 0..40
    std::uint8_t slot_board[board_bytes] = {};
    std::uint8_t side_to_move = sente;  // side code
};

// The position the game record is replayed from.
extern position_snapshot start_position;
// 1 when the start position is not the standard position of teai with its usual side to move;
// the record writers then write a board diagram.
extern std::uint8_t custom_start_flag;

// start_position = the even start position, sente to move; custom_start_flag = 0.
void init_start_position();
// Copies board, slot board, piece list and hand end into the ply; for ply 0 also teban.
void load_snapshot(const position_snapshot& snapshot, int ply);
void restore_start_position(int ply);
// Fills the snapshot from ply 0 and teban.
void save_position_snapshot(position_snapshot& snapshot);
void save_start_position();

}  // namespace quendo
