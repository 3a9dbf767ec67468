// Target generators that answer a threat indirectly: pinning the attacker against something
// behind it, a bishop drop forking the attacker and the enemy king, attacking the attacker's
// only defender, using a defender's own threat, and moving a knight away from a pawn about to
// promote beside it.
#pragma once

#include "plans/target_generators.h"

namespace quendo {

// Drops and moves onto the line from a piece behind the attacker (the enemy king, or a piece
// the attacker alone guards) through the attacker, away from it, so the attacker becomes
// pinned or tied; and moves that open such a line by moving a piece out of it.
void gen_pin_attacker(int attacker, int target, int priority, int side);
// With a rook or bishop (promoted or not) on T: drops beside an enemy piece that only its
// king guards, on the line from T, and checks from the king's free neighbours that pull the
// king off that guard. Returns the number of moves added.
int gen_major_target_reply(int target, int priority, int side);
// A pawn or lance push that opens a bishop line onto an attacker standing under the enemy
// king, and bishop drops attacking both the attacker and the enemy king. Returns the number
// of moves added.
int gen_bishop_fork_drop(int attacker, int target, int priority, int side);
// Up to five moves attacking the attacker's only defender; only within the full-width depth
// plus one.
void gen_attack_attacker_defender(int attacker, int target, int priority, int side);
// Drops that block the line pinning T's first defender to the own king, and pieces put on the
// line of a lone enemy slider that ties T's defender. Returns the number of moves added.
int gen_discovered_counter(int attacker, int target, int priority, int side);
// Up to two safe moves to the square the first defender of T threatens when that defender has
// a direct threat of its own. Returns the number of moves added.
int gen_fork_reply(int attacker, int target, int priority, int side);
// Moves of a knight beside the square where an enemy pawn promotes. Returns the number of
// moves added.
int gen_knight_vs_pawn_push(int attacker, int target, int priority, int side);

}  // namespace quendo
