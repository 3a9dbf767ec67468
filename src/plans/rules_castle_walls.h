// Plans against fixed shapes of pawns and pieces in and in front of the enemy castle: the
// capture, push or drop that breaks the wall or wins a piece of it. Squares in the comments are
// given for sente; for gote every square s is 110 - s.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, and adds through plan_add.
#pragma once

namespace quendo {

// The first of the side's free attackers of the square that is a rook or dragon on its rank
// (file); 0 when there is none.
int rook_on_same_rank(int square);
int rook_on_same_file(int square);

void plan_rook_behind_pawn24();     // reason 194
void plan_fifth_rank_pawn_push();   // reason 202
void plan_knight_drop_castle();     // reason 203
void plan_edge_lance_takes_pawn();  // reason 134
void plan_bishop_drop71_gold82();   // reason 107
void plan_pawn34_rook82();          // reason 106
void plan_pawn24_rook_file();       // reason 191
void plan_silver_takes_24();        // reason 204
void plan_bishop_promote_43();      // reason 182
void plan_pawn_drop_34_bishop();    // reason 162
void plan_pawn25_push();            // reason 155
void plan_lance_drop_corner();      // reason 126
void plan_pawn_drop_22();           // reason 118
void plan_gold32_rook_capture();    // reason 119

}  // namespace quendo
