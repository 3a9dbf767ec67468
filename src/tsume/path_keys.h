// The path records of the mate searches (which positions the current line has passed, to
// see repetitions) and the hint probes, which look up a position related to the current one
// (the same line with some moves left out or replaced) and suggest its mating move.
#pragma once

namespace quendo {

// Records the key of cur_ply and the side's hand (side code) at cur_ply; the _dep form marks
// the record as depending on a repetition on the path.
void path_push_key(int side);
void path_push_key_dep(int side);
// 1 when the position of cur_ply occurred 2, 4, ... plies back, down to tsume_root_ply, with
// a hand recorded there holding at least the side's hand now (the first same-key ply found
// decides); bumps tsume_path_dep when that ply's record is path-dependent.
int path_is_repetition(int side);
// The same test 3, 5, ... plies back down to ply 0, without the path-dependence mark.
int path_is_repetition_all(int side);

// The hand slot of cur_ply holding the kind for the side, or the kind when there is none.
int tsume_find_hand_slot(int side, int kind);

// Hint probes: 1 when a hint was found and stored in tsume_hint of cur_ply.
int hint_skip_pair(int attacker);
int hint_pawn_interpose(int attacker);

}  // namespace quendo
