// Plans for the side's small pieces and lines near the enemy camp: clearing the path of a pawn
// about to promote, walking promoted minor pieces up to the enemy's golds and silvers, a pawn
// that attacks the first enemy piece on an own bishop's forward diagonal, and a lance or rook
// doubled on a file next to the enemy king.
//
// Every rule reads the side of plan_context and cur_ply's board, free attack map and hand
// tallies, and proposes moves only through plan_add.
#pragma once

namespace quendo {

// The own piece in front of an advanced pawn (ranks 1-4 seen from the side) moves away or
// captures, so that the pawn can go on to promote (reason 58).
void plan_clear_pawn_path();
// Tokins, promoted lances and knights step towards the enemy king's file next to strong enemy
// pieces, and advanced pawns step up beside them (198). Nothing without an enemy king.
void plan_promoted_approach();
// plan_bishop_diagonal along both forward diagonals of each own bishop or horse (48).
void plan_bishop_lines();
// A pawn push or drop attacking the first enemy piece on the diagonal from the bishop on
// bishop_square in direction step, fwd being the side's forward step (48).
void plan_bishop_diagonal(int bishop_square, int step, int fwd);
// Rook moves and lance or rook drops behind an own lance or rook that stands on a file next to
// the enemy king's and covers a square behind the king (47). Nothing without an enemy king.
void plan_lance_rook_file_drop();

}  // namespace quendo
