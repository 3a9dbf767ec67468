// Attack proposers with golds, silvers and promoted pieces: gold drops and steps against silvers,
// golds and the king, promotions near the king, the rook behind a tokin and an opening silver
// advance. Not written yet: each proposes nothing until it is.
#include "movegen/attack_proposals.h"
#include "movegen/proposal_shapes.h"

namespace quendo {

void prop_attack_golds_back_rank_king() {}
void prop_promote_near_king() {}
void prop_gold_drop_at_silver() {}
void prop_bishop_behind_guard() {}
void prop_attack_enemy_gold() {}
void prop_rook_behind_tokin() {}
void prop_gold_step_to_king_file() {}
void prop_opening_silver_advance() {}

}  // namespace quendo
