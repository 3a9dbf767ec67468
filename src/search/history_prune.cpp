// Removal routines over cur_ply's candidate list that the history pruning and the defence
// generator share. Each keeps the list compact by moving the last entry into the gap and
// never re-sorts.
#include "position/movlist.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

void movlist_remove_drops_to(int square) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count;) {
        const movlist_entry& e = list.entry[i];
        if (is_drop_from(e.from) && target_of(e.to) == square)
            movlist_remove(i);  // the last entry now sits at i: look at it again
        else
            ++i;
    }
}

}  // namespace quendo
