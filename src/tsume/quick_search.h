// The quick mate search: the engine's cheap mate test. It generates no checks of its own: at
// each attacker's node it tries the one mating move the mate-result table holds for a
// related position (the same line with some early moves left out, chosen by the mode) and
// then proves that every defence still loses. It finds again, cheaply, mates seen a few
// moves ago that the moves played since did not spoil.
#pragma once

namespace quendo {

// The related position an attacker's move is taken from, by mode:
// 0 the line without its first move, 1 without its first three, 2 without its first two,
// 3 without its second and third, 4 without its first four, 6 without its first six,
// 7 without its second (the first reply).
enum quick_search_mode : int {
    quick_skip1 = 0,
    quick_skip3 = 1,
    quick_skip2 = 2,
    quick_skip_reply = 3,
    quick_skip4 = 4,
    quick_skip6 = 6,
    quick_skip_defence = 7,
};

// Mate length in plies with the first move in cur_move; 0 no mate found (also after the time
// limit, which counts only in normal play); -1 stopped by the user. cur_ply is back where it
// was on every exit. With a solution wanted (tsume_mode) the mates are recorded in the solution
// table.
int tsume_quick_search(int attacker, int mode, int depth, int time_limit_ms);

// The ply at which the mate ends (> 0), 0 not found, -1 no move (or no mate possible). The
// last argument is unused (the node fits attack_node_fn), as are the defender's node's two.
int quick_attack_node(int attacker, int depth, int unused);
// The ply at which the longest defence is mated (> 0); 0 or -1 when a defence holds, with
// that defence in cur_move.
int quick_defence_node(int defender, int depth, int unused, int unused_index);

}  // namespace quendo
