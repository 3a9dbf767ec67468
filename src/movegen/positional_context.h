// The positional generators' context: which side they serve, set by the entry points before
// any generator of the family runs, and the shared safety test of a quiet move.
#pragma once

#include <cstdint>

namespace quendo {

// The side_code of the side served, its attack-map index (1 sente, 0 gote) and the enemy's.
extern std::uint8_t movegen_side_colour;
extern std::uint8_t movegen_side_index;
extern std::uint8_t movegen_enemy_index;

// Sets all three context bytes from the side colour.
void set_movegen_context(int side);
// Sets only the two indexes (the colour byte keeps its value).
void set_movegen_indexes(int side);

// 1 when moving the context side's piece on from to `to` leaves it loose: the enemy's free
// attacks on `to` are at least the side's (the mover counts among the side's), or the enemy's
// first listed attacker of `to` is worth less than the mover. 0 when the enemy does not attack
// `to`. A square off the board answers 1, so a caller's bad input proposes nothing.
int positional_move_unsafe(int from, int to);

// The positional rules are written from sente's side: a square as sente sees it for the side,
// and back again (the mapping is its own inverse).
int side_view(int side, int square);
// Whether the board square standing for view_square in the side's view holds exactly `code`.
bool view_holds(int side, int view_square, int code);
// Whether from -> to steps toward the enemy camp: the rank as the side sees it gets smaller.
bool advances(int side, int from, int to);

}  // namespace quendo
