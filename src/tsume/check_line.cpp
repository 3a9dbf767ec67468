/*
 * Tells a defending node what it is answering and lists its first replies. The square and double
 * flag found by the first function steer the rest: the square bounds the interposition walk, and
 * both decide whether captures join the king's moves in cur_ply's list.
 */
#include "tsume/check_line.h"

#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/tsume_state.h"

namespace quendo {

int checker_of_line(int K, int A, bool& double_check, int search_root) {
    const int p = cur_ply;
    double_check = false;
    const tsume_line_entry* last = p > 0 ? &tsume_line[p - 1] : nullptr;
    if (!last || last->check == 3 || p == search_root || p == tsume_root_ply) {
        sq_list checkers;
        attackers_of(K, A, 2, checkers);
        double_check = checkers.count > 1;
        return checkers.count ? checkers.square[0] : 0;
    }
    // A drop leaves no square behind it, so it cannot uncover a slider and the dropped piece
    // itself must be the checker.
    if (is_drop_from(last->from) || last->check == 0) return target_of(last->to);
    if (last->check & 0x80) {
        double_check = true;
        return target_of(last->to);
    }
    return last->check;
}

int interposition_squares(int K, int C, int (&out)[8]) {
    const int step = step_between(K, C);
    // Steps 8 and 12 are knight jumps. King 51 and checker 55 give step 1 and squares 52, 53, 54.
    if (step == no_step || std::abs(step) == 8 || std::abs(step) == 12) return 0;
    int n = 0;
    // At most seven squares lie between two squares of a line on the board.
    for (int s = K + step; s != C && n < 8 && is_board_square(s); s += step) out[n++] = s;
    return n;
}

void king_moves_and_captures(int K, int D, int C, bool double_check) {
    cur_movlist().count = 0;
    tsume_king_escapes(K, D, C);
    if (!double_check && C) {
        build_pin_lists();
        movlist_add_captures_of(K, D, C);
    }
    movlist_filter_sort();
}

}  // namespace quendo
