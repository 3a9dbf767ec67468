// The cells the static evaluation sets at the start of each call and its terms read: the phase
// the node is weighed as, the material weight, and both kings with their table indexes as seen
// from the evaluated side.
#pragma once

namespace quendo {

// game_phase of the evaluated ply, raised to 2 when it is below 2 while game_stage is 2.
extern int node_phase;
// The material weight of node_phase: 27 in phases 0 and 1, 12 in phase 2, 9 in phase 3.
extern int eval_weight;
// The evaluated side's king and the other king (0 when that king is not on the board).
extern int eval_own_king;
extern int eval_enemy_king;
// Side indexes (1 sente, 0 gote) of the evaluated side and the other side, for hand_tally and
// the attack maps.
extern int eval_own_index;
extern int eval_enemy_index;
// The evaluated side (side code).
extern int eval_side;
// Written by tactical_balance: the best net gains of the evaluated side's capture list and of
// the opponent's (0 when a list is empty).
extern int eval_own_best_net;
extern int eval_opp_best_net;
// The attack force of each side against the other king, by side index (gote's first).
extern int eval_attack_force[2];

// The material weight of a node phase.
int eval_weight_of_phase(int phase);
// Sets the cells above for the side (side code) on cur_ply: node_phase from game_phase (which
// recounts the hand tallies) and game_stage, then eval_weight, the evaluated side, the kings
// and the indexes (the attack force and the best net gains are written by their terms).
void set_eval_cells(int side);

}  // namespace quendo
