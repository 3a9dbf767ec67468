// What the simple and the king-area answers share: one enemy plan read from plan_list with its
// staleness tests, and the small steps several of them take.
#pragma once

#include "position/attack_primitives.h"

namespace quendo::answers {

// The answering side and the enemy as side codes, and one rank towards the side's own camp.
int side();
int enemy();
int back();

// One enemy plan as the answers read it.
struct answer_plan {
    int index = 0;   // its place in plan_list, from 1
    int reason = 0;  // the code the enemy's rule gave it
    int from = 0;    // F: a board square, or the enemy's hand slot for a drop
    int to = 0;      // the to byte as stored, promotion bit included
    int target = 0;  // T: to without the promotion bit
    int score = 0;   // S
    int x = 0;       // X: the extra square
    int v = 0;       // V: the extra value
    bool drop = false;
    int mover = 0;  // the enemy's piece code on F
};

// False for an index outside the list and for a stale plan: the mover on F is not the enemy's
// (a moved piece, an empty square or hand slot), T is off the board, a drop's T is occupied or
// a board move's T holds an enemy piece. Refreshes the board pointers.
bool read_plan(int plan, answer_plan& out);

// Up to `limit` unthreatened, safe moves of the side that attack the square, each with the priority
// (add_safe_moves_to). Anything that is not a board square finds no move.
void cover(int square, int priority, int limit);

// A copy of the destinations of the side's piece on the square (nothing off the board): the
// adders' own tests may refill target_list.
sq_list destinations_of(int square);

// The side holds a pawn.
bool holds_pawn();

// The pawn drop on the empty square when a pawn of the side may stand there and does not mate
// by its drop.
void add_pawn_drop(int square, int priority);

}  // namespace quendo::answers
