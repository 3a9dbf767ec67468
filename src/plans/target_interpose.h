// Interposition against a sliding attacker of one of the side's pieces: board moves of the
// side's pieces onto the squares between the attacker and the target, and drops there.
#pragma once

#include "plans/target_generators.h"

namespace quendo {

// Candidates collected into a private table of at most 29 rows, ordered by priority (equal
// priorities keep their order) and added with their promoting variants: at most 8 at the root
// or below depth 2, else 5. escapes is the full-escape count of gen_target_escape (0 from the
// defence generator), index the threat's 1-based position in the opponent's capture_list (3
// from the defence generator). T may be empty for a promotion threat. Returns the number of
// moves the list grew by.
int gen_target_interpose(int target, int priority, int side, int escapes, int index);

namespace target {
inline constexpr int interpose_table_capacity = 29;
}

}  // namespace quendo
