// Pruning of cur_ply's candidate list by the last few moves of the line: drops where a piece
// was just taken, moves straight back, re-drops the opponent's piece can answer by returning,
// chases the opponent refutes by retaking. prune_by_history (declared in node_state.h with the
// node's services) runs the rules at every node; the tests below are also read on their own by
// the node move selection and the node search.
//
// The moves of the line are read through move_into / move_plies_back (search/node_state.h):
// before ply 0 they are the game's moves before the root (game_line_before_root), so a rule
// reaching back past the root reads the record. A pass is a line entry whose to is 0.
#pragma once

namespace quendo {

// ---- Removal routines ------------------------------------------------------------------------
// Each keeps the list compact by moving the last entry into the gap and never re-sorts.
// movlist_remove_drops_to (every drop onto a square) is declared in node_state.h.

// Removes the first entry from -> to, the promotion bit of to ignored. 1 when one was removed.
int movlist_remove_move(int from, int to);
// Removes the first entry from -> to exactly (promotion bit included). 1 when one was removed.
int movlist_remove_exact(int from, int to);
// Removes the first entry from -> to when to is empty on cur_ply's board. 1 when one was removed.
int movlist_remove_quiet_move(int from, int to);

// ---- Tests and prunings read by the node move selection and the node search -----------------

// At ply 2 or 3: the opponent dropped kind K on A (the record's move before the root at ply 2),
// the side dropped K on D, the piece from A took a K on S and the piece from D went to S:
// 1, else 0.
int drop_exchange_line();
// The side's previous move was a quiet board move A -> B and the opponent's last a quiet board
// move C -> E (no drop, no capture, no promotion of a small piece) whose piece could go back
// to C; with A empty, the candidate B -> A is removed and the list re-sorted.
void remove_quiet_move_back();
// The side's previous move dropped kind K on B (at ply 1 the game's last move before the
// root), the opponent's last move went to B (compared without the promotion bit when K is a
// pawn, bishop or rook) and that piece could reach its origin again: 1, else 0.
int dropped_piece_taken();
// Four plies: the side drops K on X, the opponent drops K on Y, the side's piece moves from X
// to an empty Z and the opponent's piece from Y takes on Z: every candidate going to Z is
// removed and the list re-sorted.
void prune_drop_exchange();
// The attack-line look-ahead at ply 0: when the game's last move was a drop on S, every
// non-promoting move of the piece on S to an empty square is removed.
void prune_lookahead_root_moves();

}  // namespace quendo
