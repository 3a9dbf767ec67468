// Attack proposers on the edge files and with lances.
// Not written yet: each proposes nothing until it is.
#include "movegen/attack_proposals.h"
#include "movegen/proposal_shapes.h"

namespace quendo {

void prop_edge_attack_followup() {}
void prop_edge_pawn_drop() {}
void prop_lance_drop_at_edge_pawn() {}
void prop_pawn_drop_at_edge_pawn() {}
void prop_silver_takes_edge_pawn() {}
void prop_edge_pawn_thrust() {}
void prop_double_edge_lance() {}
void prop_lance_front_square() {}

}  // namespace quendo
