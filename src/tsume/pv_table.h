// The best-line table as far as the mate solvers need it: per ply a line of moves (from, to,
// moved piece), built from the leaves upwards so that row 0 ends up holding the whole line.
// (The engine's search keeps its own best line in the same form.)
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

struct pv_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t piece = 0;
};
// pv_table[ply][i]: the line from that ply, ended by an entry whose from is 0.
extern pv_move pv_table[ply_count][ply_count + 1];

// Empties every row.
void clear_pv_table();
// Stores the move at the row of that ply and copies the line of the next ply behind it.
void store_pv_move(int ply, int from, int to, int piece);

}  // namespace quendo
