// The offence hub's gating: the node values that decide which attacking generators run, so
// that a caller (the driver, a test) can run the hub for values a position would be hard to
// build for. gen_offence reads them from the node and calls gen_offence_gated.
#pragma once

namespace quendo {

struct offence_gate {
    int depth = 0;       // search_depth
    int full_width = 0;  // full_width_depth at search_level
    int phase = 0;       // game_phase() of cur_ply, 0..3
    int stage = 0;       // game_stage
    int pressure = 0;    // king_danger_state.enemy_pressure
    int level = 0;       // search_level
    int ply = 0;         // cur_ply
    // king_danger_level of the enemy king; -1 until a rule asks, then computed from the board.
    int danger_level = -1;
};

// The gate of the current node for the side: everything but the danger level, which is left
// for the king-zone step to compute when it needs it.
offence_gate offence_gate_of_node();

// The hub with the given gate: sets offence_context (the phase from the gate), rewrites the
// own plan cache's drops, and runs the generators the gate selects.
void gen_offence_gated(int side, offence_gate gate);

}  // namespace quendo
