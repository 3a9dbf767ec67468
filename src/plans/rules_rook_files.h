// Plan rules along each rook's own file: what stands first in front of the rook decides the
// plan. A pawn is pushed to open or exchange on the file, a silver, gold or bishop in front of
// the rook advances or captures, a piece that stands between the rook and a fourth-rank pawn
// steps aside, an enemy pawn in front of the rook is attacked by drops.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, and adds through plan_add. rook is the rook's
// square, front_piece the square of the first piece in front of it (a wall index when there is
// none).
#pragma once

namespace quendo {

// The push of the pawn in front of a rook or dragon toward an enemy pawn two squares ahead
// (reason 13), in the opening and at shallow depths only.
void plan_rook_file_pawn_push(int quick);
// Both rooks' files, then the lances' files; runs the rules below.
void plan_rook_file_hub(int quick);

// A silver, gold or bishop in front of the rook: captures from the enemy camp (104), the
// silver's promotion ahead (96) and captures on its forward diagonals (84).
void plan_rook_file_front_piece(int rook);
void plan_front_piece_capture(int front_piece);
void plan_silver_promote_ahead(int silver, int to);
// The lance drop on the rook's file below an enemy pawn near its camp (94).
void plan_lance_drop_rook_file(int rook, int front_piece);
// The piece between the rook and an own fourth-rank pawn steps off the file (116, 187).
void plan_rook_file_piece_escape(int rook, int front_piece);
// The pawn drop under an enemy pawn on the second rank (121).
void plan_pawn_drop_under_pawn(int rook, int front_piece);
// The capture of the enemy pawn two squares ahead of an own fifth-rank pawn (99).
void plan_capture_pawn_beyond_fifth(int pawn);
// The fifth-rank pawn's push into an exchange of pawns (176).
void plan_pawn_push_exchange(int pawn, int push_to, int beyond);
// The edge pawn's push beside a gold that guards the pawn in front of the rook (89).
void plan_edge_pawn_exchange(int front_piece);
// Gold, silver or bishop drops in front of the pawn ahead of the rook (174).
void plan_pawn_front_gold_drop(int front_piece);

}  // namespace quendo
