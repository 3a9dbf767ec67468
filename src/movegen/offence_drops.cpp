// Attacking drops of the offence.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: no drop is proposed.
void gen_offence_drops(int) {}

}  // namespace quendo
