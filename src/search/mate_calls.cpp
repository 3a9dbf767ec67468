#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/run_time.h"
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

int search_tsume_short_for(int node_ply, int side, int mode, int max_depth, int time_limit) {
    return unwind_on_stop(
        tsume_short_search(side, mode, max_depth, mate_search_time_limit(node_ply, time_limit)));
}

int search_tsume_short(int side, int mode, int max_depth, int time_limit) {
    return search_tsume_short_for(cur_ply, side, mode, max_depth, time_limit);
}

int search_tsume_quick(int side, int mode, int depth, int time_limit) {
    return unwind_on_stop(tsume_quick_search(side, mode, depth > 25 ? 25 : depth,
                                             time_limit == 0 ? 100 : time_limit));
}

int search_tsume_long(int side, int mode, int depth, int time_limit) {
    if (depth == 1) return unwind_on_stop(tsume_short_search(side, mode, 1, time_limit));
    if (tsume_long_hash == nullptr && tsume_long_hash_alloc() != 0) return 0;
    return unwind_on_stop(tsume_long_search(side, mode, time_limit == 0 ? 50 : time_limit, depth));
}

}  // namespace quendo
