#include "position/piece_values.h"

namespace quendo {

std::uint8_t base_value[16];
std::uint8_t hand_value[8];
piece_value_table piece_values;

namespace {

// Board values by piece code low nibble, one row per game stage. Promoted pawns lose worth
// as the game goes on; bishops and rooks a little.
const std::uint8_t board_value_sets[4][16] = {
    {0, 1, 5, 6, 8, 9, 14, 17, 200, 11, 6, 8, 9, 9, 21, 27},
    {0, 1, 5, 6, 8, 9, 14, 17, 200, 9, 6, 8, 9, 9, 20, 26},
    {0, 1, 5, 6, 8, 9, 13, 16, 200, 8, 6, 8, 9, 9, 19, 24},
    {0, 1, 5, 6, 8, 9, 13, 16, 200, 6, 6, 8, 9, 9, 18, 23},
};
// Values in hand by kind 0..7: a piece in hand is worth more than on the board.
const std::uint8_t hand_value_sets[4][8] = {
    {0, 1, 7, 8, 10, 11, 18, 22},
    {0, 1, 7, 8, 10, 11, 17, 21},
    {0, 1, 7, 8, 10, 11, 16, 20},
    {0, 1, 7, 8, 10, 11, 16, 20},
};

}  // namespace

void select_piece_values(int set) {
    if (set < 0 || set > 3) set = 0;
    for (int code = 0; code < 16; ++code) base_value[code] = board_value_sets[set][code];
    for (int kind = 0; kind < 8; ++kind) hand_value[kind] = hand_value_sets[set][kind];
    for (int code = 0; code < 16; ++code) {
        piece_values.value[code] =
            static_cast<std::uint8_t>(base_value[code] + hand_value[code & 7]);
        piece_values.promo_gain[code] =
            static_cast<std::uint8_t>(base_value[code | 8] - base_value[code]);
    }
    piece_values.value[8] = 200;
}

}  // namespace quendo
