// Plans against an enemy king in a corner of its back rank (11 or 91 seen from sente, 99 or 19
// for gote), typically behind a silver on 22, a knight on 21, a lance on 12 and a gold on 31.
// Squares in the comments are given for sente and the corner 11; the corner 91 uses the same
// shape reflected across the fifth file, and for gote every square s is 110 - s.
//
// Every rule reads the current ply (board, free attack map, hand tallies, piece list) for the
// side of plan_context and adds through plan_add; none does anything unless the enemy king
// stands in one of the two corners.
#pragma once

namespace quendo {

// The hub: the seven corner rules below, then its own silver or gold drop on 33 (reason 197).
void plan_corner_hub(int quick);
// Captures on 31, 41 and 42 and the gold drop on 21 (reason 85), after the knight captures.
void plan_corner_king_gold_capture();
// Every attacker of each enemy knight on the board captures it, once 23 is free (reason 86).
void plan_corner_king_knight_capture();

void plan_corner_silver_front_drop();               // reason 109
void plan_corner_knight_or_pawn_23(int quick);      // reason 113, and 123 unless quick
void plan_corner_bishop_diagonal(int gold_square);  // reason 123
void plan_corner_drop_32();                         // reason 151
void plan_corner_gold_drop_32();                    // reason 189
void plan_corner_lance_behind_pawn();               // reason 152
void plan_corner_pawn_drop_32();                    // reason 196

}  // namespace quendo
