// What a walk meets on a board index, as one table read instead of the side, wall and empty
// tests of every step: an empty square (the walk records it and goes on), a piece the walk
// reaches and ends on (recorded), or an index it ends before (not recorded). Rows 0 and 1 are
// the move walks of gote and sente (own pieces and walls end before, enemy pieces are reached);
// row 2 is the control walk (walls end before, every piece is reached).
#pragma once

#include <cstdint>

#include "position/attack_primitives.h"
#include "position/types.h"

namespace quendo {

enum : std::uint8_t { walk_records = 1, walk_goes_on = 2 };
inline constexpr int walk_control_row = 2;

struct walk_meets_table {
    std::uint8_t of[3][256] = {};
};

inline constexpr walk_meets_table walk_meets = [] {
    constexpr std::uint8_t empty = walk_records | walk_goes_on, piece = walk_records, stop = 0;
    walk_meets_table table;
    for (int code = 0; code < 256; ++code) {
        for (int index = 0; index < 2; ++index)
            table.of[index][code] = code == empty_code                          ? empty
                                    : code == wall_code                         ? stop
                                    : is_side_piece(code, side_of_index(index)) ? stop
                                                                                : piece;
        table.of[walk_control_row][code] = code == empty_code  ? empty
                                           : code == wall_code ? stop
                                                               : piece;
    }
    return table;
}();

}  // namespace quendo
