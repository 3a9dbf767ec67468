// Plans against fixed castle and edge shapes: the king on 82 or 22 behind a silver on 72 (32)
// with a gold on 61 or 71, the king in the 99 corner, the edge pawns on file 2. Squares in the
// comments are given for sente; for gote every square s is 110 - s, except where a rule says
// it reads fixed squares and colours.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, and adds through plan_add.
#pragma once

namespace quendo {

// The first of the side's free attackers of the square that is a bishop or horse; 0 when there is
// none.
int own_bishop_attacker(int square);

// Moves the side's pawn, lance, knight or silver (promoting) or gold or promoted piece onto the
// empty, unwatched square (reason 168).
void plan_occupy_square(int square);

void plan_castle82_rook_silver_break();  // reason 178
void plan_bishop_takes_52();             // reason 205
void plan_corner99_edge_promote();       // reason 73
void plan_gold_drop_62();                // reason 192
void plan_occupy_42();                   // reason 168
void plan_gold_drop_72();                // reason 80
void plan_edge_pawn_25();                // reason 42

}  // namespace quendo
