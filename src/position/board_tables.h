// Board geometry read by all board code: per-ply board pointers, file and rank of each index,
// the distance table, piece steps and slides, the king's scan steps, the slot ranges of each
// kind and the static even start position; and init_board_tables, the start-up routine that
// fills them, writes the walls of every ply and the start position of ply 0, and starts the
// engine tables.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

// ply_board of each ply, filled at start-up.
extern std::uint8_t* board_ptr[ply_count];

// File and rank of each index 0..99 (index / 10, index % 10).
extern std::uint8_t file_table[100];
extern std::uint8_t rank_table[100];
// Larger of the file and rank differences of two indexes 0..99; rows of 128, 100 used.
extern std::uint8_t distance_table[100][128];

// Piece steps by piece code low nibble, given from gote's side (gote moves towards higher
// ranks); a sente piece uses the negated steps. piece_slides marks the steps that slide.
extern const std::int8_t piece_steps[16][8];
extern const std::uint8_t piece_slides[16][8];
extern const std::uint8_t piece_step_count[16];
// The king's eight steps for scans around a square: -10, -11, -1, +9, +10, +11, +1, -9.
extern const std::int8_t king_scan_steps[8];

// First and last piece list slot of each kind 1..8 (index 0 unused).
struct slot_range_t {
    std::uint8_t first;
    std::uint8_t last;
};
extern const slot_range_t slot_range[9];
// The kind whose slot range holds the slot (1..40), 0 for slot 0.
int kind_of_slot(int slot);

// A piece-list byte as the board index to read for it: the square itself when it is one of the
// 81, else index 0 (0 for a piece not yet placed, 111 or more for a piece in hand). Index 0 is
// a wall on every board, never a piece of either side, so a walk over the list needs one test
// a slot, whether the index holds a piece (or one of the side's kinds), instead of two.
struct list_square_table {
    std::uint8_t square[256] = {};
};
inline constexpr list_square_table list_squares = [] {
    list_square_table table;
    for (int index = 0; index < 256; ++index)
        table.square[index] = static_cast<std::uint8_t>(is_board_square(index) ? index : 0);
    return table;
}();

// The even start position: a board of indexes 0..99 with walls, and the square of each piece
// list slot (slot 0 is 0).
extern const std::uint8_t static_start_board[100];
extern const std::uint8_t static_start_list[piece_slots];

// Start-up: board pointers, file, rank and distance tables, the step table, the even start
// position in ply 0, the walls of all plies, cur_move_no 0, then the engine's start state
// (what engine_init sets).
void init_board_tables();

}  // namespace quendo
