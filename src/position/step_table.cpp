#include "position/step_table.h"

#include "position/types.h"

namespace quendo {

std::int8_t step_table[100][128];

namespace {

int step_of(int a, int b) {
    const int d = b - a;
    // Knight jumps first: 12 also covers pairs such as 19 and 31, which lie on no line.
    if (d == 12 || d == -12) return d;
    if (file_of(a) == file_of(b)) return d > 0 ? 1 : -1;
    if (d == 8 || d == -8) return d;
    if (rank_of(a) == rank_of(b)) return d > 0 ? 10 : -10;
    if (file_of(a) + rank_of(a) == file_of(b) + rank_of(b)) return d > 0 ? 9 : -9;
    if (file_of(a) - rank_of(a) == file_of(b) - rank_of(b)) return d > 0 ? 11 : -11;
    return no_step;
}

}  // namespace

void init_step_table() {
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 128; ++b)
            step_table[a][b] = static_cast<std::int8_t>(
                is_board_square(a) && is_board_square(b) ? step_of(a, b) : no_step);
}

}  // namespace quendo
