// Piece-value sets of the engine: the value of each piece code on the board, in hand, when
// captured, and the gain of promoting it. The engine installs the set of the game stage at
// each think; the start-up (init_board_tables, engine_init) installs set 0.
#pragma once

#include <cstdint>

namespace quendo {

// By piece code low nibble: the value of a piece standing on the board.
extern std::uint8_t base_value[16];
// By kind 0..7: the value of a piece held in hand.
extern std::uint8_t hand_value[8];

// The values the rules and the generators read, by piece code low nibble: value = what
// capturing the piece gains (board value plus hand value of its kind; the king 200), and
// promo_gain = value of code | 8 minus value of code (0 for promoted codes).
struct piece_value_table {
    std::uint8_t value[16];
    std::uint8_t promo_gain[16];
};
extern piece_value_table piece_values;
// The same tables under the names the engine uses.
inline std::uint8_t (&capture_value)[16] = piece_values.value;
inline std::uint8_t (&promo_gain)[16] = piece_values.promo_gain;

// Installs value set 0..3.
void select_piece_values(int set);

}  // namespace quendo
