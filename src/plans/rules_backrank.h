// Plans against an enemy king that still stands on its own back rank (rank 1 seen from sente,
// rank 9 from gote): drops and moves onto the squares in front of it and beside its guards,
// captures of the golds that hold the square in front of it, and the corner shapes.
//
// The hub writes plan_context.backrank_front_sq and runs every sub-rule in its fixed order;
// the rules about the front square itself are in rules_backrank_front.h. Every rule reads the
// current ply (board, free attack map, hand tallies) for the side of plan_context and adds
// through plan_add. Squares given to a rule are board squares as the side sees them already
// turned (`front` the square in front of the king, `two_ahead` the square two in front of it).
#pragma once

namespace quendo {

void plan_backrank_hub();  // reason 36, and the codes of the sub-rules

// The corner group: a king on 11 or 91 (19 or 99 for gote).
void plan_backrank_corner_drops();
void plan_backrank_gold_drop(int balanced_square, int drop_square);       // reason 102
void plan_backrank_occupy(int square);                                    // reason 97
void plan_backrank_bishop_silver_drop(int drop_square, int next_square);  // reason 200

void plan_backrank_pawn_at_silver(int front);     // reason 186
void plan_backrank_flank_attack(int front);       // reason 164
void plan_backrank_gold_takes(int front);         // reason 157
void plan_backrank_knight_attack(int two_ahead);  // reason 143

}  // namespace quendo
