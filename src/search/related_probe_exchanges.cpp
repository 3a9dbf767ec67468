#include "search/related_probe.h"

// Placeholders: the two exchange members are being built; each offers nothing yet.

namespace quendo {

int related_probe_exchange(int, move_pair&) { return 0; }
int related_probe_two_exchanges(int, move_pair&) { return 0; }

}  // namespace quendo
