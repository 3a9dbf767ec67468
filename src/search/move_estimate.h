// The move-value estimate: how much a candidate move threatens to win, without a search.
// estimate_move_value itself is declared with the node state (search/node_state.h); these are
// its helpers and the one value it reads that the think main sets.
//
// Everything reads cur_ply's board, attack maps and pin lists, the hand tallies, the node's
// capture lists, hanging targets and king-danger state as the node set them.
#pragma once

namespace quendo {

// The sum of both sides' static evaluations the think main stores before the root move
// selection; 0 at every other node.
extern int root_eval_sum;

// 1 when the quiet pawn push to an edge square is worth nothing: a strong attack is on, both
// kings sit where the table row wants them and the squares ahead hold no enemy piece above a
// pawn.
int edge_pawn_push_idle(int side, int from, int to);
// The square holds a gote piece other than a pawn.
int enemy_nonpawn_on(int square);
// The square holds a sente piece other than a pawn.
int sente_nonpawn_on(int square);
// 1 in the endgame, with the root clearly won, for a square far from both kings with no enemy
// piece above a pawn next to it.
int far_endgame_square(int side, int square);
// 1 for the castle shapes where a silver or gold stepping off its castle square towards an
// enemy rook leaves a gap the rook would use.
int castle_gap_exception(int side, int from, int to, int target);

}  // namespace quendo
