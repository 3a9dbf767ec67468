// What the learning file and the book-hash file share: the file stem of each handicap, the
// little-endian fields of their 16-byte entries and the range checks of a stored entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "position/zobrist.h"

namespace quendo {

// The stem of the engine files of handicap code 0..9; nullptr for 10 (other) and anything
// else, which have no files.
const char* engine_file_stem(int teai_code);

inline constexpr std::size_t engine_file_header_bytes = 40;
inline constexpr std::size_t engine_file_entry_bytes = 16;

std::uint16_t read_u16(const unsigned char* bytes);
std::uint32_t read_u32(const unsigned char* bytes);
void write_u16(unsigned char* bytes, std::uint16_t value);
void write_u32(unsigned char* bytes, std::uint32_t value);

// True when no count of the packed hand exceeds what the game has of that kind.
bool packed_hand_in_range(const packed_hand& hand);
// True when the stored move can be a move: a board square or a dropped kind 1..7 as from, a
// board square as target (+0x80 for a board move that promotes).
bool stored_move_in_range(int from, int to);

// The stored move turned into a move of cur_ply for the side: a board square stays, a kind
// becomes the side's hand slot of that kind. False (out untouched) when the side holds no
// such piece or check_move refuses the move.
bool stored_move_for(int from, int to, int side, std::uint8_t& out_from, std::uint8_t& out_to);

}  // namespace quendo
