// Plan rules around silvers: attacks on an enemy silver whose escape squares are covered or
// that a single gold or rook guards, and the own silver's promoting retreat that forks a
// bishop and a pawn.
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, and adds through plan_add. The silvers are the
// pieces of piece-list slots 27 to 30.
#pragma once

namespace quendo {

// ---- Square tests (seen from the examined side) --------------------------------------------

// 1 when an enemy piece could flee to the square: empty or holding an own piece, the own side's
// first free attacker of it (if any) not a pawn, lance, knight, king or their promotions, and
// the own side covering it no more often than the enemy.
int piece_can_escape_to(int square);
// 0 for a wall or an enemy piece on the square, and when the enemy covers it once (the silver
// itself) while the own side attacks it; else 1.
int silver_can_escape_to(int square);
// 1 when the square holds an enemy piece, the enemy covers it no more often than the own side,
// or the own side's first free attacker of it is a pawn or tokin.
int square_denied(int square);

// ---- Entries of the plan orders ----------------------------------------------------------

// A pawn pushed or dropped in front of an enemy silver boxed in by its own pieces (reason
// 103).
void plan_silver_pawn_wedge();
// A rook dropped behind an enemy silver that cannot move forward (reason 165).
void plan_rook_drop_silver_trap();
// The capture of an enemy silver whose only guard is a gold or rook (reason 161).
void plan_attack_lone_guard_hub();
// Rook drops that skewer an enemy silver with its bishop behind (130) or trap a silver on its
// back rank from the side (131).
void plan_silver_rook_drop();
// A tokin, promoted lance or promoted knight that steps beside (90) or behind (177) an enemy
// silver with few moves.
void plan_tokin_beside_silver();
// The own silver's promoting retreat in the enemy camp that forks a bishop and a pawn (59).
void plan_silver_retreat_hub();

// ---- Sub-rules ---------------------------------------------------------------------------

void plan_silver_gold_exchange(int silver, int guard);
void plan_tokin_behind_silver(int silver);
void silver_retreat_square(int silver, int retreat);
void plan_silver_promote_fork(int silver, int retreat, int bishop, int step);

}  // namespace quendo
