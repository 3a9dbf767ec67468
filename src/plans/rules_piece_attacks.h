// Plans against single enemy pieces picked from the piece list: pawns pushed or dropped at an
// enemy lance and the pawn in front of it, lances backed by a slider taking a pawn, knight
// drops forking two pieces, golds whose flight squares are covered, a bishop trapped in the
// side's camp, and rooks blocked on their file or guarded on their diagonals.
//
// Every rule reads the side of plan_context and cur_ply's board, free attack map and hand
// tallies, and proposes moves only through plan_add. Squares in the comments are given for
// sente; gote's rules use the mirrored squares and steps.
#pragma once

#include "position/attack_primitives.h"

namespace quendo {

// A pawn push that opens a lance-backed pawn exchange under an enemy lance (172).
void plan_lance_pawn_front();
// A lance backed by a rook takes an enemy pawn that only a lance defends (147).
void plan_lance_battery_takes_pawn();
// A pawn pushed or dropped against the pawn in front of an enemy lance on its first two
// ranks (127).
void plan_pawn_at_lance_pawn();
// Early in the line: a doubled lance takes a third-rank pawn guarded by knight and king (101).
void plan_lance_takes_third_rank_pawn();
// Knight drops forking two enemy pieces on the squares an own advanced knight jumps to (95).
void plan_knight_fork_hub();
// The drop on the square when it forks the two pieces a knight there attacks.
void plan_knight_fork_drop(int square);
// An enemy gold whose flight squares the side covers is attacked from beside or from a
// diagonal square (69).
void plan_gold_attack();
// The two diagonal attacks of plan_gold_attack when every move of the gold loses it; targets
// are the gold's move targets.
void gold_attack_diagonal(int gold, const sq_list& targets);
void plan_gold_attack_diag(int gold, int square);
// An enemy bishop stuck in the side's corner: the side takes a gold it attacks (159).
void plan_trapped_bishop_gold_capture();
// A piece diagonally ahead of an enemy rook, guarded only by a gold or the rook, is taken
// when the rook cannot cover the square between (150).
void plan_rook_diag_guard_hub();
void plan_rook_diag_guard_sente(int via, int target);
void plan_rook_diag_guard_gote(int via, int target);
// An enemy rook boxed in by a wall or its own piece and a minor piece behind: the side
// covers the squares beside the blocker (145).
void plan_boxed_rook_blocker();
// A pawn dropped in front of an enemy rook that can only retreat along its file (129).
void plan_pawn_drop_rook();
// 1 when the side of plan_context holds a lance and more than two lances, silvers and golds
// together.
int hand_has_many_pieces();

}  // namespace quendo
