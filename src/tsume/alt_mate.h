// The alternative-mate check of a mate problem: the record's main line is the author's
// solution; at each of its attacker moves a mate solver is asked whether the attacker also
// mates by another move (the author's move and the alternatives already found there are
// excluded at the root). Each find is classified against the author's line, counted, written
// into the record as a variation (or a comment) and shown on the status bar.
#pragma once

#include <string>

namespace quendo {

struct kifu_node;

// The counters of the last check: real alternative mates, non-unique finishes, transposed
// move orders and detours.
extern int yozume_count;
extern int higentei_count;
extern int tejun_zengo_count;
extern int ukai_count;
void yozume_reset_counts();

// The check's settings that the environment file does not keep: limit mode (0 the author's
// remaining plies + yozume_n_relative, 1 always yozume_n_absolute) and method (0 short,
// 2 proof-number; 1 long is accepted too).
extern int yozume_limit_mode;
extern int yozume_n_relative;  // even, 0..1600
extern int yozume_n_absolute;  // odd, 1..1599
extern int yozume_method;

// Result of run_yozume_check for a line that ends in a special move other than mate or an
// interruption.
inline constexpr int yozume_bad_line = -5;

// The whole check from the record's current move. `ply_limit` is yozume_n_absolute with
// limit mode 1, else yozume_n_relative; seconds 0 for no time limit; order 0 from the mated
// position backwards, 1 from the current position forwards. Answers the number of real alternative
// mates, or -2 (no defending king), -3 (the defender is in check), -5 (bad line end), -1
// (stopped), -4 (memory).
int run_yozume_check(int limit_mode, int attacker, int ply_limit, int promo_free, int seconds,
                     int method, int order, int drop_free);

// One position: 1 a real (or unclassified) alternative mate, 2 a non-unique finish,
// transposed order or detour, else the solver's result of 0 or below.
int yozume_check_position(int attacker, int limit, int seconds, int method);

// How the variation of the current node whose move is (from, to) in record-node form
// relates to the author's move (the first continuation): 0 a real alternative mate, 1 or 2
// a non-unique finish, 3 a transposed order, 4 a detour, -1 no such variation.
int yozume_classify(int from, int to);

// 1 when the variation, after its first `skip` moves, reaches a position of the author's line
// after the same number of further moves (compared pairwise after each defender reply); -1
// when either line ends first. Works on plies 1 and 2; cur_ply is 0 afterwards.
int yozume_same_after(const kifu_node* author, const kifu_node* variation, int skip);

// The text of tsume_solution for a comment ("▲..." per move, "まで%d手詰").
std::string yozume_line_text();

// The status text with the four counters.
std::string yozume_counts_text();

}  // namespace quendo
