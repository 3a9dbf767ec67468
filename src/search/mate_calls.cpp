#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/run_time.h"
#include "tsume/short_search.h"
#include "tsume/tsume_state.h"

namespace quendo {

int mate_search_time_limit(int node_ply, int time_limit_ms) {
    // Near the root a mate is worth waiting for; deeper, an open-ended search inside every
    // node would stall the think, so "no limit" becomes a short budget there.
    if (time_limit_ms == 0 && node_ply > 1) return 10;
    return time_limit_ms;
}

int search_tsume_short_for(int node_ply, int side, int mode, int max_depth, int time_limit) {
    const int r =
        tsume_short_search(side, mode, max_depth, mate_search_time_limit(node_ply, time_limit));
    // The solver swallows a stop request into its result; the search leaves through its own
    // landing points instead.
    if (r == tsume_stopped) throw search_stop{-1};
    return r;
}

int search_tsume_short(int side, int mode, int max_depth, int time_limit) {
    return search_tsume_short_for(cur_ply, side, mode, max_depth, time_limit);
}

}  // namespace quendo
