// Quiet moves against the defence of the enemy king: the pattern step over the squares around
// it, the table's output and the root part.
#include "movegen/king_zone_attack.h"
#include "movegen/offence.h"

namespace quendo {

king_zone_target_t king_zone_target;
king_zone_table_t king_zone_table;

// Not written yet: no move is proposed.
void gen_king_zone_attack(int, int, int) {}
int kzone_drop_line_limit(int, int, int) {
    return 0;
}

}  // namespace quendo
