// Plans that drop a gold, rook, silver, pawn, lance or knight next to the enemy king: in front
// of it, behind it, beside it, or beside the piece that stands next to it, so that the dropped
// piece attacks a defender or gives check. Offsets in the comments are for sente (+ 1 one rank
// towards sente's camp, + 10 one file higher); for gote every offset changes sign. E is the
// enemy king's square, F = E + 1 the square in front of it, B = E - 1 the square behind it.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context and returns at once when the enemy king is not on the board.
#pragma once

namespace quendo {

void plan_drop_beside_king_piece();  // reason 54
void plan_rank2_wall_drop();         // reason 188
void plan_rank2_silver_gold_drop();  // reason 154
void plan_king_front_drop();         // reason 45
void plan_king_side_pawn_drop();     // reason 39
void plan_knight_check_drop();       // reason 38

// Gold and rook drops on F forking the enemy pieces beside it (reason 54).
void plan_drop_king_front_fork(int gold_flag, int rook_flag);
// Pawn, lance or rook drop in front of the enemy pawn or lance on E - step (reason 39).
void plan_king_side_drop(int step);
// Knight drop giving check beside the enemy piece on E + step (reason 38).
void plan_knight_drop_beside(int step);

}  // namespace quendo
