// Plans against a piece's defender, and attacks on pinned pieces, bishops and rooks.
//
// Every rule reads the side being examined from plan_context and the current ply's board,
// piece list, hand tallies, free attack map, pin lists and capture lists, which the caller
// has built, and adds to plan_list through plan_add. None leaves a change behind: the rook and
// bishop attacks try each candidate on the board and put it back.
#pragma once

namespace quendo {

// An enemy piece defended once whose defender would open a line if it recaptured: take it.
// From the pawns on up unless quick (or a late stage), then from the lances. Reason 146.
void plan_capture_lone_defended(int quick);
// Take the defender of an attacked enemy piece with a second attacker (reason 24), also the
// defender of the square in front of an own pawn on the side's fourth rank; runs
// plan_remove_guard and plan_line_square_attack for each target. quick is not read.
void plan_exchange_attacked_piece(int quick);
// Capture another piece that the defender on defender_square of the piece on piece_square
// guards alone, so that it must choose. Reason 66.
void plan_remove_guard(int piece_square, int defender_square);
// Put a piece between the piece on piece_square and its slider defender on defender_square.
// Reason 29.
void plan_line_square_attack(int piece_square, int defender_square);

// Attack an enemy piece pinned to its king, never from the pin line. Reason 23.
void plan_attack_pinned_piece();
// Attack an enemy bishop or rook with a move after which it has no safe escape, at most 3
// plans per target in answer mode and 5 otherwise. Reason 20; rooks also run the two rules
// below (the knight one only when not quick).
void plan_attack_major_piece(int quick, int answer_mode);
// A gold closes the back-rank escape of an enemy rook on the side's first rank. Reason 83.
void plan_gold_traps_back_rook(int rook_square);
// Capture an enemy knight when a knight dropped then would fork a hemmed-in rook. Reason 92.
void plan_knight_capture_rook_trap(int rook_square);

}  // namespace quendo
