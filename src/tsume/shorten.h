// Shortening and verification of a solution line. A line extracted from the solution table is
// walked from the root and checked against fresh searches: at every defender's position the
// defender must not be mated faster than the line claims, and at every attacker's position
// the attacker must not mate faster; where a check fails the solution table is corrected and
// the line extracted again.
#pragma once

#include <cstdint>

namespace quendo {

struct tsume_line_entry;

// At the root (cur_ply): the final length (> 0) with the line in tsume_solution, or -1.
// length is updated when the line turns out shorter.
int tsume_shorten(int attacker, int& length, int first_from, int first_to, int last_depth);
// Builds the line by searches alone: the length, or -1 after "解手順を得られませんでした。".
int tsume_rebuild_line(int attacker, int& length, int first_from, int first_to);
// The first non-zero tsume_or_node(attacker, d, mode) for d = 1, 3 .. max_depth, else 0.
int tsume_or_deepen(int attacker, int max_depth, int mode);
// A verification re-solve with its own time limit: the mate ply, 0, or -6.
int tsume_verify_short(int attacker, int max_depth, int mode);
// 1 when (from, to) is the line's move at cur_ply, or both are drops of the same piece code.
int solution_move_equal(int from, int to, const tsume_line_entry& line);
// The first hand slot of cur_ply holding exactly the piece code, 0 when none.
int hand_slot_of_piece(int code);

}  // namespace quendo
