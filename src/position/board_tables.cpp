#include "position/board_tables.h"

#include <cstdlib>

#include "position/list_modes.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "position/step_table.h"
#include "position/zobrist.h"

namespace quendo {

std::uint8_t* board_ptr[ply_count];
std::uint8_t file_table[100];
std::uint8_t rank_table[100];
std::uint8_t distance_table[100][128];

const std::int8_t piece_steps[16][8] = {
    {},
    {1},                               // pawn
    {1},                               // lance
    {-8, 12},                          // knight
    {1, 11, -9, -11, 9},               // silver
    {1, 11, -9, -10, -1, 10},          // gold
    {-11, -9, 9, 11},                  // bishop
    {-10, -1, 1, 10},                  // rook
    {-11, -10, -9, -1, 1, 9, 10, 11},  // king
    {-10, -9, -1, 1, 10, 11},          // promoted pawn
    {-10, -9, -1, 1, 10, 11},          // promoted lance
    {-10, -9, -1, 1, 10, 11},          // promoted knight
    {-10, -9, -1, 1, 10, 11},          // promoted silver
    {-10, -9, -1, 1, 10, 11},          // (no piece)
    {-11, -10, -9, -1, 1, 9, 10, 11},  // horse
    {-11, -10, -9, -1, 1, 9, 10, 11},  // dragon
};
const std::uint8_t piece_slides[16][8] = {
    {},
    {},
    {1},
    {},
    {},
    {},
    {1, 1, 1, 1},
    {1, 1, 1, 1},
    {},
    {},
    {},
    {},
    {},
    {},
    {1, 0, 1, 0, 0, 1, 0, 1},  // horse: the diagonals
    {0, 1, 0, 1, 1, 0, 1, 0},  // dragon: the lines
};
const std::uint8_t piece_step_count[16] = {0, 1, 1, 2, 5, 6, 4, 4, 8, 6, 6, 6, 6, 6, 8, 8};
const std::int8_t king_scan_steps[8] = {-10, -11, -1, 9, 10, 11, 1, -9};

const slot_range_t slot_range[9] = {{0, 0},   {1, 18},  {19, 22}, {23, 26}, {27, 30},
                                    {31, 34}, {35, 36}, {37, 38}, {39, 40}};

int kind_of_slot(int slot) {
    for (int kind = 1; kind <= 8; ++kind)
        if (slot >= slot_range[kind].first && slot <= slot_range[kind].last) return kind;
    return 0;
}

namespace {
constexpr std::uint8_t W = wall_code;
constexpr std::uint8_t S = sente_bit;
}  // namespace

// Index = file * 10 + rank; gote's pieces on ranks 1-3, sente's (bit 0x80) on ranks 7-9.
const std::uint8_t static_start_board[100] = {
    W, W, W, W, W, W, W, W,     W,     W,      // 0-9
    W, 2, 0, 1, 0, 0, 0, S | 1, 0,     S | 2,  // file 1
    W, 3, 6, 1, 0, 0, 0, S | 1, S | 7, S | 3,  // file 2
    W, 4, 0, 1, 0, 0, 0, S | 1, 0,     S | 4,  // file 3
    W, 5, 0, 1, 0, 0, 0, S | 1, 0,     S | 5,  // file 4
    W, 8, 0, 1, 0, 0, 0, S | 1, 0,     S | 8,  // file 5
    W, 5, 0, 1, 0, 0, 0, S | 1, 0,     S | 5,  // file 6
    W, 4, 0, 1, 0, 0, 0, S | 1, 0,     S | 4,  // file 7
    W, 3, 7, 1, 0, 0, 0, S | 1, S | 6, S | 3,  // file 8
    W, 2, 0, 1, 0, 0, 0, S | 1, 0,     S | 2,  // file 9
};

const std::uint8_t static_start_list[piece_slots] = {
    0,  17, 93, 97, 13, 27, 83, 87, 23, 37, 73, 77, 33, 47, 63, 67, 43, 57, 53,  // pawns
    19, 91, 99, 11,                                                              // lances
    29, 81, 89, 21,                                                              // knights
    39, 71, 79, 31,                                                              // silvers
    49, 61, 69, 41,                                                              // golds
    88, 22,                                                                      // bishops
    28, 82,                                                                      // rooks
    59, 51,                                                                      // kings
};

void init_board_tables() {
    for (int ply = 0; ply < ply_count; ++ply) board_ptr[ply] = ply_board[ply];
    for (int index = 0; index < 100; ++index) {
        file_table[index] = static_cast<std::uint8_t>(index / 10);
        rank_table[index] = static_cast<std::uint8_t>(index % 10);
    }
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 100; ++b) {
            const int df = std::abs(file_table[a] - file_table[b]);
            const int dr = std::abs(rank_table[a] - rank_table[b]);
            distance_table[a][b] = static_cast<std::uint8_t>(df > dr ? df : dr);
        }
    init_step_table();
    cur_ply = 0;
    init_start_position();
    restore_start_position(0);
    for (int ply = 0; ply < ply_count; ++ply) {
        // Every ply starts as a valid (empty-handed) position, so copying from a ply that no
        // routine has filled yet never reads a hand end below the first hand slot.
        if (ply != 0) hand_end[ply] = first_hand_slot;
        for (int index = 0; index <= 10; ++index) ply_board[ply][index] = wall_code;
        for (int index = 100; index <= 110; ++index) ply_board[ply][index] = wall_code;
    }
    refresh_cur_pointers();
    cur_move_no = 0;
    // The engine's start state, the same as engine_init gives: normal play, piece-value set 0
    // and the key tables.
    normal_play = 1;
    select_piece_values(0);
    init_zobrist();
}

}  // namespace quendo
