// Moves onto squares the side controls, with their exchange and safety rules.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: each proposes nothing until it is.
void gen_controlled_square_moves(int, int) {}

}  // namespace quendo
