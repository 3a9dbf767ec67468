// Attack proposers still to be written: each proposes nothing until it is.
#include "movegen/attack_proposals.h"

namespace quendo {

// Gives the attack proposers empty bodies, so a call returns at once with the move list, the plan
// context and the search state as they were. With no arguments, results or shared data among them,
// they can be called in any order and any number of times.
void prop_pawn_at_bishop_file() {}
void prop_gold_step_to_king_file() {}
void prop_pawn_push_open_file() {}
void prop_pawn_push_at_piece() {}
void prop_pawn_drop_at_pawn() {}
void prop_harass_knight() {}
void prop_rook_behind_tokin() {}
void prop_pawn_drop_before_slider() {}
void prop_back_advanced_pawn() {}
void prop_pawn_drop_mid_ranks() {}
void prop_edge_attack_followup() {}
void prop_edge_pawn_drop() {}
void prop_fifth_rank_push() {}
void prop_attack_silver_guarded_pawn() {}
void prop_pawn_lure_knight_fork() {}
void prop_knight_jump_third_rank() {}
void prop_bishop_behind_guard() {}
void prop_attack_enemy_gold() {}
void prop_gold_drop_at_silver() {}
void prop_promote_near_king() {}
void prop_lance_drop_at_edge_pawn() {}
void prop_knight_approach_fork() {}
void prop_knight_drop_fork() {}
void prop_pawn_drop_at_edge_pawn() {}
void prop_pawn_face_off() {}
void prop_silver_takes_edge_pawn() {}
void prop_rook_pawn_push() {}
void prop_fifth_rank_pawn_support() {}
void prop_edge_pawn_thrust() {}
void prop_fork_bishop_rook() {}
void prop_double_edge_lance() {}
void prop_attack_golds_back_rank_king() {}
void prop_lance_front_square() {}
// The void return tells a caller nothing about whether a move was added; only comparing the list
// before and after the call shows that.
void prop_opening_silver_advance() {}

}  // namespace quendo
