#include "movegen/sacrifice_test.h"

namespace quendo {

// Not written yet: every piece counts as lost.
int test_piece_sacrifice(int, int, int) {
    return 0;
}

}  // namespace quendo
