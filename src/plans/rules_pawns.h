// Pawn plans: a pawn pushed or dropped in front of an enemy knight or silver, pawn strikes on
// the fourth rank, pawn pushes against a piece or toward the enemy king, the capture of a pawn
// only a knight defends, and the push against a bishop or knight stuck in a corner.
//
// Every rule reads the side of plan_context and cur_ply's board, free attack map, pin lists
// and hand tallies, and proposes moves only through plan_add.
#pragma once

namespace quendo {

// Pawn push or drop against an enemy knight or silver that guards one of its pieces (reasons
// 30 and 27), with lance and knight attacks on the silver at the root (30).
void plan_pawn_hits_guard();
// Pawn push or drop in front of an enemy knight, and more when the knight cannot flee
// (reasons 2, 7, 10, 31). quick skips the move-away plans in the endgame.
void plan_attack_knight(int quick);
// 1 when the side of plan_context holds a knight in hand and at least three knights, silvers
// and golds together.
int hand_has_knight_and_more();

// A pawn on the middle rank steps up to attack a piece two squares ahead (195).
void plan_pawn_push_at_piece();
// A pawn dropped on the enemy's fourth rank below a covered square (28).
void plan_pawn_drop_strike();
// The pawn push against an enemy bishop or knight in a corner behind its pawn, at most one
// per corner (15).
void plan_corner_pawn_push(int quick);
// One corner square with toward_side the step toward the examined side; 1 when it proposed the
// push.
int corner_pawn_push(int square, int toward_side);
// The capture of an enemy pawn on the third rank that only a knight defends (9).
void plan_take_knight_guarded_pawn();
// A promoting pawn push onto a square the enemy guards only with a knight (6).
void plan_pawn_hits_knight_guard();
// A safe pawn step from the middle rank toward the enemy camp (6).
void plan_pawn_advance_safe();

}  // namespace quendo
