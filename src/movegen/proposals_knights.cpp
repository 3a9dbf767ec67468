// Attack proposers with knights: forks prepared by a drop, a jump or a pawn lure, the third-rank
// jump, pressure on enemy knights, and the fork of a bishop beside its rook. Not written yet: each
// proposes nothing until it is.
#include "movegen/attack_proposals.h"
#include "movegen/proposal_shapes.h"

namespace quendo {

void prop_knight_drop_fork() {}
void prop_knight_approach_fork() {}
void prop_knight_jump_third_rank() {}
void prop_pawn_lure_knight_fork() {}
void prop_harass_knight() {}
void prop_fork_bishop_rook() {}

}  // namespace quendo
