// The king-attack patterns: 23 fixed local shapes around the enemy king in which one drop or
// one move, with the pieces already in place, leaves the king in a net. A quick shape test,
// not a search: the node move selection asks it whether a side's king is under attack.
//
// The caller has built the current ply's attack maps (full and free) and hand tallies.
#pragma once

#include <cstdint>

namespace quendo {

inline constexpr int king_pattern_count = 23;

// By search_level: the deepest search_depth at which the patterns are tried.
extern const std::uint8_t king_pattern_depth_table[8];

// The number (1..23) of the first pattern that the side (side code, the attacker) has against
// the other side's king, with its move in cur_move; 0 when none matches, when search_depth is
// beyond the depth table or when that king is not on the board (cur_move may then have been
// overwritten). Reads the position only.
int detect_king_attack_pattern(int side);

}  // namespace quendo
