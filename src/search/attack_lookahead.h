// The attack-line look-ahead: before the root search, a short search for the opponent as if it
// were to move now; when it finds an attacking line that gains clearly, the side's answers to
// that line (defences against its first move, the line's own reply, answers to its third move)
// are appended to the root list.
#pragma once

namespace quendo {

// 1 when the root list grew (moves appended, never removed or reordered), else 0.
int tseme(int opp, int seconds);
// The opponent's look-ahead search at the root: 1 when it found and stored a line more than 200
// above the static value, else 0.
int tseme_movlist(int opp, int seconds);
// Adds to cur_ply's list the side's answers to the opponent's move from -> to; returns the count.
int tseme_answers(int side, int from, int to, int big_exchange);
// The move is the exact reverse of the record's current move.
int undoes_last_move(int from, int to);

}  // namespace quendo
