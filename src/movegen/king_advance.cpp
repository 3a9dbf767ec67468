#include "movegen/king_advance.h"

namespace quendo {

// Not written yet: the advance proposes nothing until it is.
void gen_king_advance(int) {}
int king_entry_done(int, int) {
    return 0;
}
int king_path_crowded(int, int) {
    return 0;
}

}  // namespace quendo
