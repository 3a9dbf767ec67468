// Plans against fixed shapes of the castle around an enemy king on a fixed square, mostly a
// king castled on 22 (or on the other wing, 82): each rule recognises one shape and proposes
// the capture, drop or knight jump that breaks it. Squares in the comments are given for
// sente; for gote every square s is 110 - s.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, adds through plan_add, and does nothing when the
// enemy king is not on the board.
#pragma once

namespace quendo {

void plan_king22_pawn14_capture();             // reason 201
void plan_king22_back_check_drop();            // reason 173
void plan_king22_drop43(int quick);            // reason 185, and 114, 115 through the knight drops
void plan_knight_drop16();                     // reason 114, and 115 through plan_knight_drop24
void plan_knight_drop24();                     // reason 115
void plan_rook_takes_24();                     // reason 160
void plan_king22_knight25();                   // reason 167
void plan_silver_drop_22_bishop();             // reason 149
void plan_king42_capture();                    // reason 110
void plan_king51_knight_drop();                // reason 87
void plan_king_exit_knight_hub();              // reason 138
void plan_king_exit_knight(int square);        // reason 138
void plan_king_back_diag_hub(int force);       // reasons 79, 175
void plan_king_back_diag_drop(int square);     // reasons 79, 175
void plan_rook_promote_next_king(int square);  // reason 175

}  // namespace quendo
