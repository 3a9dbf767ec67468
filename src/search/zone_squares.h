// The zone and near squares around a square, oriented by a side: the offsets are written for
// sente (ahead = towards rank 1) and subtracted for gote.
#pragma once

#include "position/types.h"

namespace quendo {

// The eight neighbours, the five squares two ranks ahead (files -2..+2), the squares two files
// aside level and one rank ahead, and the square two ranks behind.
inline constexpr int zone_offsets[18] = {-22, -21, -20, -12, -11, -10, -9, -1, -2,
                                         1,   2,   8,   9,   10,  11,  18, 19, 20};
// The three squares ahead, the two beside and the one straight behind.
inline constexpr int near_offsets[6] = {-11, -10, -1, 1, 9, 10};

// The centre of a king's surroundings: the king's own square, except for a king in a corner,
// whose area is taken around the square diagonally out of the corner, so that the squares one
// step further out count as well.
constexpr int king_area_centre(int king) {
    switch (king) {
        case 11:
            return 22;
        case 19:
            return 28;
        case 91:
            return 82;
        case 99:
            return 88;
        default:
            return king;
    }
}

// The square at the offset (oriented by the side) from a board square, or 0 when it leaves
// the board, including a two-rank offset that would wrap from rank 1 onto rank 9 of the next
// file or back.
constexpr int oriented_square(int side, int square, int offset) {
    const int delta = side ? offset : -offset;
    // offset = 10 * file step + rank step with the rank step in -2..2.
    int rank_step = delta % 10;
    if (rank_step > 2) rank_step -= 10;
    if (rank_step < -2) rank_step += 10;
    const int file_step = (delta - rank_step) / 10;
    const int file = file_of(square) + file_step;
    const int rank = rank_of(square) + rank_step;
    if (file < 1 || file > 9 || rank < 1 || rank > 9) return 0;
    return make_square(file, rank);
}

}  // namespace quendo
