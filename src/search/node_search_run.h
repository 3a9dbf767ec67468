// A root-like loop over the root candidates that calls search_one_move for each, for the
// driver, the tests and the benchmark (the think's own root searches replace it): the tables
// set up, ply 0 prepared, the root list selected and searched in order within a window.
#pragma once

#include <cstdint>
#include <vector>

#include "position/position_stack.h"
#include "search/pv_table.h"
#include "search/think_state.h"

namespace quendo {

struct node_search_options {
    int level = 3;
    // Effective plies searched at full selection; -1: the level's width.
    int width = -1;
    // The root window; 0, 0: the full window (-score_inf, score_inf).
    int alpha = 0;
    int beta = 0;
    // No evaluation noise, and the pattern sequences' state reset.
    bool deterministic = true;
    // Every table cleared before the search.
    bool clear_tables = true;
};

struct node_search_result {
    int value = 0;
    move_pair best;
    std::vector<pv_move> line;  // row 0 of the best-line table
    std::uint32_t nodes = 0;
    int root_moves = 0;         // candidates of the root list
    int searched = 0;           // root moves searched to the end
    bool time_up = false;       // the search ran out of time (the unfinished move was discarded)
    node_search_stats_t stats;  // how the search's nodes ended, and its table stores
};

// The search width of each level.
extern const std::uint8_t level_search_width[8];

// Allocates the transposition table, the node hash and the mate-result table (kept when
// already there) and, when asked, clears them.
void node_search_tables(bool clear);

// Searches the position of ply 0 for the side. Node state (stage, value set, castle plans,
// the game's moves before the root) and the time limit (think_time_limit) are the caller's;
// the search runs with a think state of its own, so no time-up or root-search flag of an earlier
// search is read; a stop request propagates (search_stop).
node_search_result run_node_search(int side, const node_search_options& options);

}  // namespace quendo
