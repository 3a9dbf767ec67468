// Whether a piece put en prise is really lost: the move and the opponent's one capture are
// played above cur_ply, then a short mate search and the short plan detector judge it.
#pragma once

namespace quendo {

// 0 the piece is lost for nothing; 1 it cannot be taken, or taking it gives the side a plan
// worth the price; 2 taking it lets the side mate. cur_ply, its board, maps, hands and key are
// as before the call on every exit, a stop included.
int test_piece_sacrifice(int side, int from, int to);

}  // namespace quendo
