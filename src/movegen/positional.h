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
#include <string_view>
#include <vector>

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

// The hub: points the current ply's arrays, sets the whole context for the side and runs the
// fourteen generators in order (pawn-drop block, promoted steps, pawn push, king castle step,
// castle building, silver, gold, bishop, knight, rook, defenders, centre pawn drop, lance
// lift, pawn support). At the root, when the list is still empty after them, fills it with
// root_full_width. Returns cur_ply's candidate count.
int gen_positional(int side);
// When positional_trace_on is set, gen_positional notes each generator it runs (and the root
// fill when it runs) with the number of list entries it added.
struct positional_trace_entry {
    std::string_view name;
    int added;
};
extern bool positional_trace_on;
extern std::vector<positional_trace_entry> positional_trace;
// Every legal move of the side on cur_ply into the list: promoting forms with priority 1, the
// rest 0. When more than the list holds are legal, captures come first, then the other
// promoting moves, then the remaining board moves, then drops (each group in piece-list slot
// order, drops by kind then square). Returns the count added.
int root_full_width(int side);

// The early edge-pawn push (priority 5) on the edge of the own king's wing, while the pawns
// of both sides still face each other across the fifth rank. Nothing at capture_swing 18 or
// more. Returns cur_ply's candidate count.
int gen_edge_pawn_push(int side);

// The hub-only generators, each for the side of the context (set_movegen_context):
// a pawn drop in front of an enemy pawn that only the pawn holds (priority 2);
void gen_pawn_drop_block();
// steps of tokins and promoted minor pieces near the enemy king: one step back (3), one file
// toward the enemy king's file (5);
void gen_promoted_piece_steps();
// pawn drops on the two ranks in front of the own camp in the centre files (3 or 1);
void gen_pawn_drop_centre();
// lance lifts from the back ranks with an own rook behind on the rank (1);
void gen_lance_lift();
// silver and gold moves that defend an undefended own pawn on the fifth rank (3).
void gen_pawn_support();

}  // namespace quendo
