// Check candidates: the checks worth searching at a node.
#include "movegen/offence.h"

namespace quendo {

saved_check_moves_t saved_check_moves;
int check_moves_saved = 0;

// Not written yet: no check is proposed.
void gen_check_candidates(int, int) {}
void gen_checks_depth_one(int) {}
int is_back_rank_check_sound(int, int, int, int) {
    return 0;
}

}  // namespace quendo
