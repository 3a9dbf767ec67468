// The few rule questions the record code asks of a position, in one place: which pieces of a
// side could move to a square, whether a move may or must promote, and the full rule check of
// a move. The rule check goes through record_check_move so that the record code has one call
// site for it.
#pragma once

#include <vector>

namespace quendo {

// Squares of the side's pieces on cur_ply that could move to the target by their steps
// (pins and checks not considered), in square order.
std::vector<int> record_pieces_reaching(int target, int side);
// 0 cannot promote, 1 may promote, 2 must promote (a drop, a promoted piece, a gold or a king
// cannot; a move touching the side's zone may; a pawn or lance to the last rank, a knight to
// the last two ranks must).
int record_promotion_status(int from, int to, int piece);
// The rule check of a move on ply 0 by the side (a move_check_result: 0 legal).
int record_check_move(int from, int to, int side);

}  // namespace quendo
