// The target generators run for one threat in the order the node's target loop calls them.
#pragma once

namespace quendo {

// Answers the opponent's capture_list entry `index` (1-based) for the side on cur_ply: A, T
// and S (four times the entry's net gain) come from the entry. After a clean capture by the
// threatened piece at ply 2 or more only the escape runs (and only at search_depth 2); the
// counter-captures run only when T still holds a piece and the escapes added nothing.
// Returns the number of moves the list grew by; 0 for an index outside the list.
int gen_target_replies(int index, int side);

}  // namespace quendo
