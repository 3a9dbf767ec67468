// Castle building: moves that bring the pieces of the side's active castle plan nearer their
// target squares, and the rook's swing along the second rank for the plans that want it.
#pragma once

namespace quendo {

// Walks the side's active castle plan entry by entry and adds, with priority 5 and tag 4, the
// moves that bring a planned piece strictly nearer its target (all at plies 0 and 1, at most
// two beyond), then runs gen_rook_swing. Nothing in game stage 3 or without a plan. Sets the
// two context indexes.
void gen_opening_strategy_moves(int side);
// Plans 1 and 14 only: the rook on 28 (gote 82) swings along its rank to 58, 68, 78, 88 while
// the squares on the way are empty, each with priority 3.
void gen_rook_swing(int side, int plan);

}  // namespace quendo
