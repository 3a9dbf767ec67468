// Measures of a square that the drop, threat and king-guard generators and the search's king
// bookkeeping share. All read the board and the free attack map of cur_ply as the caller
// built them.
#pragma once

namespace quendo {

// The highest capture value among the side's (0x80 or 0) own pieces that would lose a
// defender if a piece of the kind were dropped on the square: a lance, bishop or rook line of
// the side through the square whose first piece beyond is a side's piece defended exactly as
// often as the enemy attacks it. A line the dropped piece continues (same line kind, or a
// neighbour the dropped piece reaches itself) costs nothing. 0 when none.
int xray_value(int side, int square, int kind);

// The sum of the other side's free attack counts on the eight neighbours of the square (walls
// left out).
int sum_attacks_around(int square, int side);

// The number of the side's silvers, golds and promoted pieces on the 5 x 5 squares around the
// square (the square included, clipped to the board).
int count_guards_near(int side, int square);

}  // namespace quendo
