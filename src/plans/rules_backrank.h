// Plans against an enemy king that still stands on its own back rank (rank 1 seen from sente,
// rank 9 from gote): drops and moves onto the squares in front of it and beside its guards,
// captures of the golds that hold the square in front of it, and the corner shapes.
//
// The hub writes plan_context.backrank_front_sq and runs every sub-rule in its fixed order;
// the rules about the front square itself are in rules_backrank_front.h. Every rule reads the
// current ply (board, free attack map, hand tallies) for the side of plan_context and adds
// through plan_add. Squares given to a rule are board squares as the side sees them already
// turned (f the square in front of the king, t the square two in front of it).
#pragma once

namespace quendo {

void plan_backrank_hub();  // reason 36, and the codes of the sub-rules

// The corner group: a king on 11 or 91 (19 or 99 for gote).
void plan_backrank_corner_drops();
void plan_backrank_gold_drop(int a, int t);           // reason 102
void plan_backrank_occupy(int s);                     // reason 97
void plan_backrank_bishop_silver_drop(int s, int t);  // reason 200

void plan_backrank_pawn_at_silver(int f);  // reason 186
void plan_backrank_flank_attack(int f);    // reason 164
void plan_backrank_gold_takes(int f);      // reason 157
void plan_backrank_knight_attack(int t);   // reason 143

}  // namespace quendo
