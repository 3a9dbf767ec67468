// The attack proposals: the hub and its proposers.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: each proposes nothing until it is.
void gen_attack_proposals(int) {}

}  // namespace quendo
