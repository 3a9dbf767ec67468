/*
 * Builds each ply's line by putting its move before a copy of the next ply's line.
 */
#include "tsume/pv_table.h"

namespace quendo {

pv_move pv_table[ply_count][ply_count + 1];

void clear_pv_table() {
    for (auto& row : pv_table) row[0] = {};
}

void store_pv_move(int ply, int from, int to, int piece) {
    if (ply < 0 || ply >= ply_count) return;
    pv_move* row = pv_table[ply];
    row[0] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
              static_cast<std::uint8_t>(piece)};
    int i = 1;
    if (ply + 1 < ply_count) {
        const pv_move* below = pv_table[ply + 1];
        for (; i < ply_count && below[i - 1].from; ++i) row[i] = below[i - 1];
    }
    // The extra column leaves room for this end mark when i reaches ply_count.
    row[i] = {};
}

}  // namespace quendo
