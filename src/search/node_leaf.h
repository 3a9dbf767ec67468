// The node search's leaf rules and the small services it runs at every node: the effective
// depth from the search line, the killers, the time check, the check test, the hinted move
// tried first, the second-pass pawn marker and the leaf decision (is a position past the
// full-width plies quiet, worth expanding, or a won mating shape).
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position_stack.h"
#include "search/node_cache.h"
#include "search/node_state.h"
#include "search/run_time.h"

namespace quendo {

// ---- Level tables (by search_level) ----------------------------------------------------------

// The depth expanded whatever the position (one more at levels 6 and 7 in stages 0 and 1: see
// leaf_full_depth()).
extern const std::uint8_t leaf_full_depth_table[search_level_count];
// The depth past which a quiet-looking position is no longer examined for tactics.
extern const std::uint8_t leaf_horizon_table[search_level_count];
// The full depth at the current level and stage.
int leaf_full_depth();

// ---- Effective depth ---------------------------------------------------------------------------

// The effective depth of the node at ply p from the search-line moves into plies 1..p:
// forcing moves (class 1 or tag 7) credit a third of a ply each, a class-2 move costs one ply,
// and in stages 0-2 a rook-file pawn exchange or a pawn-drop trade lowers it further.
int compute_search_depth(int ply);

// ---- Killers -----------------------------------------------------------------------------------

// Stores (from, to) as the newest killer of the ply: an equal first slot stays, an equal second
// swaps with the first, an equal third moves to the front, otherwise the slots shift down.
void killer_store(int ply, int from, int to);
// Empties the three killer slots of the ply.
void killer_clear(int ply);

// ---- Time ---------------------------------------------------------------------------------------

// Seconds the think may use (0: no limit); set by the think main.
extern int think_time_limit;
// Set while a pondering think runs before the opponent has moved. Written by the game flow on
// the UI thread and read by the search on the pondering worker, hence atomic.
extern std::atomic<int> ponder_started;
// 1 when the think's time is up (and sets the think's time_up): think_time_limit positive, not a
// pondering search, and the clock at least think_time_limit * 1000 - 1500 milliseconds.
int time_check(think_state_t& think);
// The clock time_check reads: think_ticks_elapsed unless a test puts its own in.
using think_clock_fn = std::uint32_t (*)();
extern think_clock_fn time_check_clock;

// ---- Node services ------------------------------------------------------------------------------

// The side's king is attacked at cur_ply.
int in_check(int side);
// Makes (from, to) the first move of cur_ply's list (priority 255, re-sorted); any other 255 on
// the way becomes 254. A move not in the list changes nothing but those priorities.
void movlist_try_first(int from, int to);
// The marker byte of the second pass of the final root search: the root move pushed a pawn to
// an empty square and the reply captured there (read by the move selection).
extern std::uint8_t second_pass_pawn_marker;
// Updates the marker at the node of cur_ply; in_second_pass: the final root search's second pass
// is running (the marker is 0 otherwise).
void update_second_pass_pawn_marker(bool in_second_pass);

// ---- The related-position probes in the node's order --------------------------------------------

// The node search names its probes by position: a first probe (its move gets priority 100), three
// more (50), a fifth that may give two moves (50 and 100), three threat answers (255, when the
// root found a mate threat) and one probe for a root move tagged as a brinkmate (255). The leaf
// decision asks the first, the next four and the brinkmate one in the same order.
using related_probe_fn = int (*)(int side, move_pair& out);
struct related_probe_order_t {
    related_probe_fn first;
    related_probe_fn more[3];
    related_probe_fn fifth;  // answers a mask: bit 1 a TT move, bit 2 a mate-table move
    related_probe_fn threat[3];
    related_probe_fn root_brinkmate;
};
extern const related_probe_order_t related_probe_order;
// The order the leaf decision asks: related_probe_order unless a test puts its own in.
extern const related_probe_order_t* leaf_probe_order;

// ---- Leaf decision ------------------------------------------------------------------------------

inline constexpr int leaf_quiet = 0;
inline constexpr int leaf_expand = 1;
inline constexpr int leaf_won = 2;
// What the leaf decision leaves for the node: whether the related-position probes ran, and
// the first probe's move when it found one (the node then adds it without probing again).
struct leaf_probe_result {
    int probed = 0;
    int first_found = 0;
    move_pair first_move;
};
// Decides a node past the full-width plies: leaf_quiet, leaf_expand or leaf_won (a local
// mating-attack shape). Fills the node cache with what it computed.
int leaf_decision(node_cache_t& cache, leaf_probe_result& out);

}  // namespace quendo
