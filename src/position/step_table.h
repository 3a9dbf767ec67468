// The square-to-square step table: for two board squares the unit step of the line from the
// first towards the second, or the knight jump between them, or 100 when they share no line.
#pragma once

#include <cstdint>

namespace quendo {

inline constexpr int no_step = 100;

// step_table[a][b]: a and b are indexes 0..99 (columns up to 127 exist and hold 100). Rows or
// columns that are not board squares hold 100.
extern std::int8_t step_table[100][128];

// Fills step_table; called once by init_board_tables.
void init_step_table();

// step_table[a][b], or no_step when either index is outside 0..99.
inline int step_between(int a, int b) {
    return (a >= 0 && a < 100 && b >= 0 && b < 100) ? step_table[a][b] : no_step;
}

// The unit step (+-1, +-9, +-10, +-11) from a toward b when they share a rank, file or
// diagonal; 0 for a knight's jump, no shared line, an index off the table, or a square and
// itself (which the table answers with -1, a file step, so callers that walk lines go here).
inline int line_step_between(int a, int b) {
    if (a == b) return 0;
    const int d = step_between(a, b);
    const int m = d < 0 ? -d : d;
    return m == 1 || m == 9 || m == 10 || m == 11 ? d : 0;
}

}  // namespace quendo
