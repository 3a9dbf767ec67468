#include "search/related_probe.h"

// Placeholders: the search-line members are being built; each offers nothing yet.

namespace quendo {

int related_mate_probe_exchange(int, move_pair&) { return 0; }
int related_mate_probe_first(int, move_pair&) { return 0; }
int related_mate_probe_exchange3(int, move_pair&) { return 0; }
int related_mate_probe_second(int, move_pair&) { return 0; }
int related_probe_deep(int, move_pair&) { return 0; }
int related_probe_pairs_first(int, move_pair&) { return 0; }
int related_probe_pairs(int, move_pair&) { return 0; }

}  // namespace quendo
