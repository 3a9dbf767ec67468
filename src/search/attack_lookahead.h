// The attack-line look-ahead: before the root search, a short search for the opponent as if it
// were to move now; when it finds an attacking line that gains clearly, the side's answers to
// that line (defences against its first move, the line's own reply, answers to its third move)
// are appended to the root list.
#pragma once

#include "position/position_stack.h"
#include "search/think_state.h"

namespace quendo {

// The opponent's first line move while its answers are built (add_piece_escapes reads it).
extern move_pair tseme_first_move;

// The largest root list the look-ahead leaves: it appends only while the list is shorter.
inline constexpr int tseme_root_list_limit = 127;
// How many of the look-ahead's own root candidates it searches.
inline constexpr int tseme_candidate_limit = 15;

// The look-ahead for the opponent opp of the root side, within the think's state (its searches
// end when the think's time is up) and its own limit in seconds (0 none; the think gives it a
// tenth of its own): 1 when
// the root list grew (moves appended, never removed or reordered), else 0. The root list, the
// level, the width, the table flags and cur_ply are put back on every exit, a stop included.
int tseme(think_state_t& think, int opp, int seconds);
// The opponent's look-ahead search at the root: 1 when it found and stored a line more than 200
// above the static value, else 0. Leaves the line in row 0 of the best-line table and
// overwrites the root list with its own candidates.
int tseme_movlist(think_state_t& think, int opp, int seconds);
// Adds to cur_ply's list the side's answers to the opponent's move from -> to; returns the count.
int tseme_answers(int side, int from, int to, int big_exchange);
// The move is the exact reverse of the record's current move.
int undoes_last_move(int from, int to);

// The side's safe moves that attack the square, each with the priority, at most max_moves of
// them.
int add_square_guards(int square, int side, int priority, int max_moves);
// A drop (priority 5) on the first square between from and to that the side attacks, when the
// piece is a slider on a board move.
int add_interposition(int side, int from, int to, int piece);
// Safe moves of the piece on the square that lose no more than its value, at most 5.
int add_piece_escapes(int square, int value, int from);
// The piece on the square has a safe move with threat value 0.
int has_safe_move(int side, int square);

}  // namespace quendo
