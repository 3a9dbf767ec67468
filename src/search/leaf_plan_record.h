// The quick plan detections a node's leaf decision ran, kept for the node's move selection.
//
// The leaf decision runs plan_detect_king(0, side), plan_detect(side, 1, 0) and
// plan_detect(opp, 1, 1); when the node expands, the selection asks the same three again after
// it has set the king danger codes, rebuilt the capture lists and moved the gains. A record
// holds what a detection read besides the position (those node values
// and the depth, ply, stage and level) and what it left behind (the plan list, the king-plan
// context, the carried squares of the plan context and the threat square it wrote). The
// selection replays a record only when every value it read compares equal, so a replay
// leaves the state a fresh detection would; otherwise it detects again. The scratch lists a
// detection fills on the way (attack_move_list, attacker_list, target_list) are not replayed:
// every reader fills them before it reads them.
//
// Records live in a table by ply: a node writes only its own ply's, and the node cache says
// which of them its leaf wrote, so a record left by an earlier node on the same ply is never
// replayed.
#pragma once

#include <cstdint>

#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "search/node_cache.h"
#include "search/node_state.h"

namespace quendo {

enum class leaf_plan_kind : std::uint8_t { king = 0, own = 1, opp = 2 };

// What a quick detection reads from the node beyond the board, the maps and the pins, which
// stay as they are for the whole node; the board's key and the hands are kept too, so that a
// record can only be replayed on its own position. The plan context's carried squares and the
// threat square are not among the inputs: the rules read those only after writing them.
struct leaf_plan_inputs {
    capture_list_t captures[2];
    std::uint8_t danger[2];
    int own_gain, opp_gain, gain, rich;
    int castle_index[2];
    int opening_style;
    int depth, ply, stage, level;
    std::uint32_t key_stored, key_index;
    std::uint8_t hands[2][16];
};

// The node's inputs as they are now. The unused tails of the capture lists are left out of
// the comparison, which reads entries only below each count.
void leaf_plan_inputs_take(leaf_plan_inputs& out);
bool leaf_plan_inputs_equal(const leaf_plan_inputs& current, const leaf_plan_inputs& recorded);

// The three detections, each run through its record: `run_*` detects and records (the leaf),
// `replay_or_run_*` replays the node's record when its inputs are unchanged, else detects.
// Each leaves plan_list (and the contexts) as plan_detect or plan_detect_king would.
void leaf_plan_run_king(int side, node_cache_t& cache);
void leaf_plan_run(leaf_plan_kind kind, int side, node_cache_t& cache);
void replay_or_run_king(int side, const node_cache_t& cache);
void replay_or_run(leaf_plan_kind kind, int side, const node_cache_t& cache);

// Counts for the driver and the tests: replays made and detections run again because an
// input had changed.
struct leaf_plan_stats_t {
    std::uint64_t replayed = 0;
    std::uint64_t rerun = 0;
};
extern leaf_plan_stats_t leaf_plan_stats;

// When set, a replay also runs the detection and counts a replay that would differ from it
// (the driver's --verify-leaf-plans; a mismatch means an input the record does not compare).
extern bool leaf_plan_verify;
extern std::uint64_t leaf_plan_mismatches;

}  // namespace quendo
