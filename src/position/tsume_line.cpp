/*
 * Records the move tried at cur_ply with the moving and captured codes, so it must run while
 * cur_ply still shows the position before the move.
 */
#include "position/tsume_line.h"

#include "position/position_stack.h"

namespace quendo {

tsume_line_entry tsume_line[ply_count];
int tsume_root_ply = 0;

void write_line(int from, int to, int tag) {
    refresh_cur_pointers();
    tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                           cur_board[from], cur_board[target_of(to)],
                           static_cast<std::uint8_t>(tag)};
}

}  // namespace quendo
