#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/think_deadline.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/quick_search.h"
#include "tsume/short_search.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

// The solvers swallow a stop request into their result; the game search leaves through its own
// landing points instead.
int unwind_on_stop(int result) {
    if (result == tsume_stopped) throw search_stop{-1};
    return result;
}

}  // namespace

int mate_search_time_limit(int node_ply, int time_limit_ms) {
    // Near the root a mate is worth waiting for; deeper, an open-ended search inside every
    // node would stall the think, so "no limit" becomes a short budget there.
    if (time_limit_ms == 0 && node_ply > 1) return 10;
    return time_limit_ms;
}

// Every budget is also capped by what the think's deadline leaves (none without one); with
// nothing left the wrappers answer "no mate" at once, since even a search cut at a millisecond
// costs a millisecond, and the node selection at the root asks dozens of them.

int search_tsume_short_for(int node_ply, int side, int maps_built, int max_depth, int time_limit) {
    if (think_out_of_time()) return 0;
    const int budget = root_budget_cap(mate_search_time_limit(node_ply, time_limit));
    return unwind_on_stop(tsume_short_search(side, maps_built, max_depth, budget));
}

int search_tsume_short(int side, int maps_built, int max_depth, int time_limit) {
    return search_tsume_short_for(cur_ply, side, maps_built, max_depth, time_limit);
}

int search_tsume_quick(int side, int related_mode, int depth, int time_limit) {
    if (think_out_of_time()) return 0;
    return unwind_on_stop(tsume_quick_search(side, related_mode, depth > 25 ? 25 : depth,
                                             root_budget_cap(time_limit == 0 ? 100 : time_limit)));
}

int search_tsume_long(int side, int maps_built, int depth, int time_limit) {
    if (think_out_of_time()) return 0;
    if (depth == 1)
        return unwind_on_stop(tsume_short_search(side, maps_built, 1, root_budget_cap(time_limit)));
    if (tsume_long_hash == nullptr && tsume_long_hash_alloc() != 0) return 0;
    return unwind_on_stop(tsume_long_search(
        side, maps_built, root_budget_cap(time_limit == 0 ? 50 : time_limit), depth));
}

}  // namespace quendo
