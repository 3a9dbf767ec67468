// The positional generators: quiet moves for the side at a node of the selective search
// (pawn advances, king steps into the castle, piece development). Every proposal enters
// cur_ply's movlist through the adders with a small priority, below the tactical candidates.
//
// The generators share a context of three process-wide bytes: the side served and its
// attack-map indexes. The hub and gen_knight_moves set all three, gen_pawn_push and
// gen_opening_strategy_moves the two indexes; a generator called alone after one of these
// setters ran for the same side reads the right context. Squares below are sente's; gote's
// rule uses 110 - s.
#pragma once

#include <cstdint>

#include "movegen/positional_context.h"

namespace quendo {

// The context bytes, their setters and positional_move_unsafe: movegen/positional_context.h.

// One-step advances of the side's pawns on its own half, scored by the fight for the square
// ahead; keeps the king's shelter, the edge files and the castle plan's pawns. Sets the
// context indexes.
void gen_pawn_push(int side);
// Square values of the developing pieces, by the square as sente sees it (gote reads
// 110 - s); the silver table is symmetric, so both sides read it alike. Generated from
// data/engine/square_values.txt.
extern const std::int8_t silver_square_value[100];
extern const std::int8_t gold_square_value[100];

// Gold moves (priority 1, movlist_add) of the side's golds on its own ranks 6 to 9: toward the
// gold's castle-plan target with the plans' own conditions, else onto squares of a higher
// value (at the root also of an equal one).
void gen_gold_moves(int side);

// Silver moves (priority 1, movlist_add_promo) toward the silver's castle-plan target or onto
// better squares by silver_square_value, with the opening exceptions.
void gen_silver_moves(int side);

// Rook and dragon moves (priority 1, movlist_add_promo) of the side's rooks, each through
// gen_rook_moves_from; gen_rook_moves_from serves the rook on one square.
void gen_rook_moves(int side);
void gen_rook_moves_from(int side, int square);

// Bishop and horse moves (priority 1, movlist_add_promo) that keep the castle and stand
// safely; from an empty square, the priority rises to half the board value of the best
// unguarded enemy piece the bishop would see there, or to 100 for the enemy king.
void gen_bishop_moves(int side);

// Knight jumps (movlist_add: priority 1 onto a square the enemy does not attack, else 0) that
// keep the corner knights, the plans' knights and the edge files, never onto a promotion
// square. Sets the whole context.
void gen_knight_moves(int side);

// King steps that bring the king nearer its castle plan's king square (priority 2 nearer, 1
// as near), or every safe step with priority 0 when the side has no plan.
void gen_king_castle_step(int side);

}  // namespace quendo
