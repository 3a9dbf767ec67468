// Plans against an enemy king that has stepped up to its second rank (rank 2 seen by sente,
// rank 8 by gote): drops and moves around the squares in front of it (F), behind it on the back
// rank (B) and beside it, tested against the free attack map and the side's hand. Squares in
// the comments are given for sente; for gote every offset changes sign and a fixed square s is
// 110 - s.
//
// Every rule reads the current ply for the side of plan_context (filled by plan_setup_side),
// does nothing when the enemy king is off the board, and adds through plan_add.
#pragma once

namespace quendo {

// Runs the rules below (and the castle-on-82 group) in their fixed order when the enemy king
// stands on its second rank; with quick set only the first six.
void plan_rank2_hub(int quick);
// The mid order's pair: the diagonal drop, then the pawn lure, when the king is on rank 2.
void plan_rank2_pair();

void plan_king_side_gold_drop();    // reason 44
void plan_rank2_silver_by_horse();  // reason 68
void plan_early_gold_drop();        // reason 71
void plan_silver_drop_side();       // reason 40
void plan_rank2_pawn_lure();        // reasons 63, 64
void plan_silver_gold_at_corner();  // reason 32
void plan_rook_file_bishop();       // reason 43
void plan_rank2_lance_drop();       // reason 60
void plan_rank2_pawn_drop();        // reason 62
void plan_king_diagonal_drop();     // reason 56

// The side functions; step is +10 or -10 (one file either way, as sente counts files).
void plan_bishop_side_take(int step, int front);
void plan_silver_drop_at_dragon(int step);
void plan_drop_beside_front(int step);
void plan_rank2_bishop_drop_41();  // reason 64

}  // namespace quendo
