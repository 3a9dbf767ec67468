// Fixed answers in the first moves of a game: the first pawn push, and in two recognised
// even-game setups a silver move against an attack on the bishop's head or an edge-pawn push.
// The think entry asks before searching (a fixed move is played at once) and the node move
// selection at plies 0 to 2 (the fixed move becomes the node's only candidate beside the
// checks it already listed).
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

// The setup matched at each ply by opening_first_move (0 or 1), -1 none. A ply whose parent
// ply had none gets none.
extern int opening_pattern_by_ply[ply_count];

// A recognised setup: per pair of piece-list slots (1-2, 3-4, ..., 39-40) up to 8 squares, 0
// ending the row. The piece of the odd slot must stand on one of the squares as written, the
// piece of the even slot on one of them mirrored (110 - s); a piece in hand matches only an
// empty row. rooks_home: sente's rook must stand on 28 and gote's on 82.
inline constexpr int opening_setup_rows = 20;
inline constexpr int opening_setup_width = 8;
struct opening_setup_t {
    std::uint8_t row[opening_setup_rows][opening_setup_width];
    bool rooks_home;
};
inline constexpr int opening_setup_count = 2;
extern const opening_setup_t opening_setups[opening_setup_count];

// 1 with the fixed move in cur_move; 0 when a setup matched but no fixed move applies; -1
// otherwise. Sets fixed_opening_style and opening_pattern_by_ply[cur_ply] when it reaches the
// setup match.
int opening_first_move(int side);
// The first setup the position of cur_ply matches, or -1 (always -1 in handicap games).
int opening_pattern_match();
// fixed_opening_style = -1; the think calls it at its start.
void opening_pattern_reset();

}  // namespace quendo
