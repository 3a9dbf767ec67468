/*
 * Neither function looks at the position: one echoes length, the other returns -6.
 */
#include "tsume/extract_solution.h"

namespace quendo {

int tsume_extract_solution(int, int& length, int, int) {
    return length;
}

int tsume_verify_pn(int, int, int, int) {
    return -6;
}

}  // namespace quendo
