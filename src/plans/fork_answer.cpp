// The fork answer and the counts of fork plans answer_threats reads.
// Not written yet: it adds nothing and counts nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

void fork_answer(int, int) {}
int count_rook_fork_plans() {
    return 0;
}
int count_same_line_forks(int) {
    return 0;
}
int has_parallel_rook_fork(int) {
    return 0;
}

}  // namespace quendo
