// The defender's generators of the mate searches and the material test that rules out a
// mate before any search. They work on the current ply and append to its candidate list
// without the adders' merge and legality checks where the rule says so: king targets are
// tested with the king lifted off its square, pinned capturers are left out beforehand.
#pragma once

namespace quendo {

// Appends the king's escapes from `king_square` (the defender a side code; the checker's
// square is not needed by the rule) to the list of cur_ply in the fixed order of the king's
// side: every neighbour that is empty or holds an attacker's piece and that no attacker's
// piece attacks once the king has left its square, with priority 40 + the value of what
// stands there.
void tsume_king_escapes(int king_square, int defender, int checker_square);
// Clears the list of cur_ply and adds the side's moves onto `target` by every piece attacking
// it except the one on `left_out` and the king, through the candidate list's promotion adder
// with priority 5 (the adder refuses a pinned piece leaving its line). Rebuilds the pin lists
// first. Returns the count.
int movlist_add_takers_of(int target, int side, int left_out);
// 0 when a mate may be possible, else a code 1..5 saying why the material cannot mate.
int tsume_cannot_mate(int attacker);

}  // namespace quendo
