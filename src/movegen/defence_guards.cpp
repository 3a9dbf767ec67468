// The defence answers that drop guards, cut lines and interpose.
// Not written yet: each adds nothing until it is.
#include "movegen/defence.h"

namespace quendo {

void def_drop_guard(int, int) {}
void def_cut_battery(int, int, int) {}
void def_cut_guard_line(int, int) {}
void def_interpose_near_king(int, int, int) {}
void def_prune_unsupported_drops(int) {}
int def_file_rook_attacker(int) {
    return 0;
}
void def_block_side_rook(int, int) {}
int def_bishop_diagonal_open(int, int) {
    return 0;
}
void def_interpose_first_attacker(int, int) {}

}  // namespace quendo
