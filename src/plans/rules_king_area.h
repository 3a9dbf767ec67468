// King-area and line plans for the side of plan_context: drops and moves on the squares next
// to the enemy king, checks that skewer a piece behind it, pieces two files beside it, and
// pawn pushes that open a slider's line. Each rule adds its plans through plan_add.
#pragma once

namespace quendo {

void plan_king_near_drops();
void plan_vacate_king_front();
void plan_doubled_rooks_king_drop();
void plan_rook_beside_king_hub();
// The captures on the square (two files beside the enemy king) when a rook or dragon backs them.
void plan_rook_beside_king(int square);
void plan_gold_drop_king_back();
void plan_rook_check_skewer();
void plan_pawn_drop_king_back();
void plan_edge_king_pawn_push();
void plan_rook_bishop_line_pawn();
void plan_gold_silver_drop_pawn();
void plan_pinned_pawn_push();
void plan_pawn_lance_file_break();
void plan_lance_drop_behind_piece();
void plan_pawn_promote_push();
void plan_diagonal_approach_hub();
void plan_bishop_drop_fork();
void plan_pinned_piece_attack();
// Bishop drops and bishop moves along the diagonal from origin (an enemy rook or king) by step.
void plan_diagonal_approach(int origin, int step);

}  // namespace quendo
