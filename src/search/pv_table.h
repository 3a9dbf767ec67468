// The best-line table: per ply of the stack, the best move found there followed by the line of
// best replies below it. The searches fill it from the leaves upwards, so row 0 ends up with
// the whole line, which the status bar shows and the mate solvers extract.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

// from, to (+0x80 promotes) and the piece that stood on from when the move was made (0 for a
// pass). A row's line ends at the first entry whose from is 0; a pass is from 1, to 0, so it
// never ends a line.
struct pv_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t piece = 0;
};
static_assert(sizeof(pv_move) == 3);

inline constexpr int pv_row_length = ply_count + 2;
inline constexpr pv_move pv_pass{1, 0, 0};

// pv_table[ply][i]: the line from that ply.
extern pv_move pv_table[ply_count][pv_row_length];

// Ends row 0's line at every one of its first 1600 entries and every row at its first entry.
// Rows are written through store_pv_move and restore_pv_table (or ended directly); the clear
// visits only the rows written since the last clear.
void clear_pv_table();
// Writes the move into entry 0 of the ply's row. Not terminal: the line of row ply + 1 follows
// it up to that line's end, then an end mark. Terminal: entry 1 ends the line. Either way entry
// 0 of row ply + 1 is ended, so a row is used up when its parent takes it over. The last row
// (ply 1599) has no row below it and always stores as terminal; a ply outside the stack is
// ignored.
void store_pv_move(int ply, int from, int to, int piece, bool terminal = false);
void store_pv_move(int ply, const pv_move& move, bool terminal);

// The first 64 entries of the first 64 rows, copied aside and back: the root searches wrap a
// tentative store between them so that it leaves no trace.
inline constexpr int pv_backup_rows = 64;
inline constexpr int pv_backup_entries = 64;
void save_pv_table();
void restore_pv_table();

// The reply the line expects after the root move: entry 1 of row 0 when entries 0 and 1 both
// hold moves, else (0, 0).
struct pv_reply {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};
pv_reply pv_expected_reply();

}  // namespace quendo
