// The defence answers along lines: backing up attackers, counter-attacks through the vacated
// origin, counter-checks, forks of an attacker with the enemy king, and attack moves.
// Not written yet: each adds nothing until it is.
#include "movegen/defence.h"

namespace quendo {

void def_back_up_attackers(int, int) {}
void def_attack_along_origin(int, int, int) {}
void def_counter_check_line(int, int, int, int) {}
void def_fork_attacker_and_king(int, int, int) {}
void def_fork_square(int, int, int, int, int, int) {}
void def_fork_on_file(int, int, int, int, int) {}
void def_attack_square_moves(int, int, int, int) {}
int def_onto_dropped_square(int, int, int) {
    return 0;
}

}  // namespace quendo
