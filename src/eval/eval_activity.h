// Evaluation terms for attacking potential and the activity of bishops and rooks.
//
// Every term reads the position of cur_ply, its hand tallies and its free attack map, and the
// cells that evaluate sets for the call (eval_cells.h); each returns points from the
// evaluated side's point of view.
#pragma once

#include "eval/eval_cells.h"

namespace quendo {

// The hand attack counts of the last call of big_piece_ownership that computed them, by side
// index (gote's first): the side's non-pawn pieces in hand, plus its attack force, plus its
// bishops and rooks in hand once more. The king-zone term reads them in every phase; they keep
// their values while big_piece_ownership does not compute them (0 before any).
extern int hand_attack_count[2];

// Set by rook_placement when the scan from the rook toward its own back rank meets an own
// pawn first; the rook mobility penalty of big_piece_activity reads it.
extern int rook_behind_pawn;

// Score of a rook or dragon of `side` (side code) standing on the square. Clears
// rook_behind_pawn first.
int rook_placement(int square, int side);

// Sets hand_attack_count from the hands of cur_ply and eval_attack_force.
void count_hand_attacks();

// The big-piece and hand-attack part of attack_potential (phases 2 and 3): 0 unless teai is
// 0 or 1. M is the weighted material term from the side's point of view.
int big_piece_ownership(int side, int M);

// The attacking-potential score: pieces in hand, and material-dependent bonuses in games
// with at most a lance given.
int attack_potential(int side, int M);

// Mobility, targets and placement of the bishops and rooks of both sides, and the pieces
// pinned to either king: own sum minus the other side's.
int big_piece_activity(int side);

}  // namespace quendo
