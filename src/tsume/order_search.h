// The check-ordering search of the mate searches: a small minimax over the attacker's checks
// (maximising) and the defender's evasions (minimising), a few plies deep, that scores every
// check of the current list by how few replies it leaves and re-sorts the list.
#pragma once

namespace quendo {

// Re-orders the checks of cur_ply (the attacker a side code; `node_depth` the plies left below
// the node, `plies` how deep the ordering search looks). Does nothing for a list of one check.
void tsume_order_checks(int attacker, int node_depth, int plies);
// The leaf score: 255 - 8 x (the defender's king escapes and captures of the checker, plus
// the squares between king and a long-range checker), taken as a byte.
int order_leaf_score(int defender);

}  // namespace quendo
