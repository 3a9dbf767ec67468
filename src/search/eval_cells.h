// Cells that evaluate sets at the start of each call and that every evaluation term reads.
#pragma once

namespace quendo {

// Game phase 0..3 of the evaluated ply, raised to 2 while the think's game_stage is 2.
extern int node_phase;
// The attack force of each side against the other king, by side index (gote's first).
extern int eval_attack_force[2];

}  // namespace quendo
