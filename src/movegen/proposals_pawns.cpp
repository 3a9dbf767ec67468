// Attack proposers with pawn pushes and pawn drops.
// Not written yet: each proposes nothing until it is.
#include "movegen/attack_proposals.h"
#include "movegen/proposal_shapes.h"

namespace quendo {

void prop_pawn_at_bishop_file() {}
void prop_pawn_push_open_file() {}
void prop_pawn_push_at_piece() {}
void prop_pawn_drop_at_pawn() {}
void prop_pawn_drop_before_slider() {}
void prop_back_advanced_pawn() {}
void prop_pawn_drop_mid_ranks() {}
void prop_fifth_rank_push() {}
void prop_attack_silver_guarded_pawn() {}
void prop_pawn_face_off() {}
void prop_rook_pawn_push() {}
void prop_fifth_rank_pawn_support() {}

}  // namespace quendo
