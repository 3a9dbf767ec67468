// Quiet moves against the defence of the enemy king.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: no move is proposed.
void gen_king_zone_attack(int, int, int) {}

}  // namespace quendo
