// Traps for single enemy pieces: a silver whose retreats are cut, a rook boxed in on the edge
// or between its own pieces, a lance stuck behind its own pawn, and gold drops beside an enemy
// bishop or rook near its king.
//
// Own is the side of plan_context, enemy the other. The rules read the board, piece list, free
// attack map and hand tallies of cur_ply as the caller built them and add their plans through
// plan_add; only plan_attack_stuck_lance refills attack_move_list.
#pragma once

namespace quendo {

// Pawn pushes (reason 70) and pawn drops (reason 55) that take the last retreat square of an
// enemy silver whose forward squares the side already holds.
void plan_trap_silver();
// Gold drops beside an enemy unpromoted bishop or rook within two squares of its king
// (reason 136).
void plan_gold_beside_major();
// For an enemy rook on rook_square: gold drops beside the square in front of it, within two
// squares of the enemy king (reason 122). Called by the rook-file rules for each enemy rook.
void plan_gold_beside_square(int rook_square);
// For each enemy unpromoted rook: plan_rook_front_pawn, then on an edge file a pawn push,
// backed by a lance, towards a rook shut in by its own pawn or lance (reason 53).
void plan_rook_trap_push();
// A pawn drop in front of the enemy rook on rook_square that has an enemy knight, silver or bishop
// behind the drop square, with the follow-up square for a gold as the extra value (reason 183).
void plan_rook_front_pawn(int rook_square);
// In the opening and middle game, while the enemy holds nothing but pawns: the side's moves
// that attack an enemy lance stuck behind its own pawn which the enemy cannot defend once more
// (reason 49).
void plan_attack_stuck_lance();
// Gold drops at each enemy unpromoted rook: plan_gold_drop_front_of_rook, then drops
// diagonally in front of a rook boxed between two of its own pieces (reason 46).
void plan_gold_drop_at_rook();
// A gold drop between the enemy rook on rook_square and the enemy knight, silver or bishop in front
// of it (reason 61).
void plan_gold_drop_front_of_rook(int rook_square);

}  // namespace quendo
