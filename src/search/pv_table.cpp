#include "search/pv_table.h"

#include <cstring>

namespace quendo {

pv_move pv_table[ply_count][pv_row_length];

namespace {

pv_move pv_backup[pv_backup_rows][pv_backup_entries];

// Rows at and above this one hold no move at their first entry (the table starts zeroed, a
// clear ends them, only store_pv_move and restore_pv_table write moves): a clear need not
// visit them. Each row lies on its own pages, so a clear of all 1600 rows costs a solve of a
// few plies more than its search.
int rows_in_use = 0;

}  // namespace

void clear_pv_table() {
    for (int r = 0; r < rows_in_use; ++r) pv_table[r][0].from = 0;
    for (int i = 0; i < ply_count; ++i) pv_table[0][i].from = 0;
    rows_in_use = 0;
}

void store_pv_move(int ply, const pv_move& move, bool terminal) {
    if (ply < 0 || ply >= ply_count) return;
    if (rows_in_use < ply + 1) rows_in_use = ply + 1;
    pv_move* row = pv_table[ply];
    row[0] = move;
    int i = 1;
    if (ply + 1 < ply_count) {
        pv_move* below = pv_table[ply + 1];
        // A row holds at most pv_row_length - 1 moves and its end mark.
        if (!terminal)
            for (; i < pv_row_length - 1 && below[i - 1].from; ++i) row[i] = below[i - 1];
        below[0].from = 0;
    }
    row[i] = {};
}

void store_pv_move(int ply, int from, int to, int piece, bool terminal) {
    store_pv_move(ply,
                  pv_move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                          static_cast<std::uint8_t>(piece)},
                  terminal);
}

void save_pv_table() {
    for (int r = 0; r < pv_backup_rows; ++r)
        std::memcpy(pv_backup[r], pv_table[r], sizeof pv_backup[r]);
}

void restore_pv_table() {
    if (rows_in_use < pv_backup_rows) rows_in_use = pv_backup_rows;
    for (int r = 0; r < pv_backup_rows; ++r)
        std::memcpy(pv_table[r], pv_backup[r], sizeof pv_backup[r]);
}

pv_reply pv_expected_reply() {
    const pv_move* row = pv_table[0];
    if (row[0].from == 0 || row[1].from == 0) return {};
    return {row[1].from, row[1].to};
}

}  // namespace quendo
