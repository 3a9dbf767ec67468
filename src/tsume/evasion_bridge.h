// The two evasion questions the mate solvers ask of the rules library: can the side in
// check escape at all, and which are its evasions. Until the rules library offers its fast
// forms (can_escape_check, gen_evasions), both are answered from its plain legal-move walk;
// the solvers call only these two functions, so the fast forms drop in here.
#pragma once

namespace quendo {

// 1 when the side (side code) in check on cur_ply has a legal move, which is left in
// cur_move; 0 when it is mated.
int tsume_can_escape_check(int side);
// Fills the candidate list of cur_ply with the side's evasions (every legal move of a side
// in check) and sorts it; returns the count. Rebuilds the attack maps.
int tsume_gen_evasions(int side);

}  // namespace quendo
