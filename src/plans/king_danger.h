// Two small predicates many parts of the engine share: how exposed a side's king is, and
// whether a move attacks the enemy king straight from its destination.
//
// Both read the current ply's board, piece list and free attack map, which must be current.
#pragma once

namespace quendo {

// 0 quiet, 1 under some pressure, 2 in danger, for the side's (0x80 or 0) own king; weighs
// the enemy's attacks on the king's neighbours against the side's defence, the free
// neighbours and the enemy's hand. Recounts both hand tallies. 0 when that king is not on the
// board.
int king_danger_level(int side);

// 1 when the piece on from (a board square or a hand slot), standing on to (promoted when to
// carries 0x80), attacks the king of the side that does not own it. The origin keeps its
// piece during the test, so a check uncovered by the move and a slider moving straight away
// from the king along their common line are not reported. 0 when that king is not on the
// board or from holds no piece.
int move_gives_check(int from, int to);

}  // namespace quendo
