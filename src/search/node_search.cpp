#include "search/node_search.h"

#include "search/evaluate.h"
#include "search/node_cache.h"

// Placeholder: the node search is being built; it answers the static value.

namespace quendo {

int node_side = 0;

int node_search(int alpha, int beta) {
    node_cache_t cache;
    cur_move = {};
    return evaluate(node_side, 0, cache, alpha, beta);
}

int search_one_move(int, int, int* value, node_refutations&, int) {
    *value = 0;
    return search_one_done;
}

}  // namespace quendo
