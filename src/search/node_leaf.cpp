#include "search/node_leaf.h"

#include "search/related_probe.h"

// Placeholder definitions: the leaf rules are being built.

namespace quendo {

const std::uint8_t leaf_full_depth_table[search_level_count] = {0, 0, 1, 2, 3, 4, 4, 5};
const std::uint8_t leaf_horizon_table[search_level_count] = {5, 7, 8, 9, 10, 11, 12, 13};
int final_root_search = 0;
int final_second_pass = 0;
int re_search = 0;
int think_time_limit = 0;
int time_up = 0;
int ponder_started = 0;
std::uint8_t second_pass_pawn_marker = 0;

const related_probe_order_t related_probe_order = {
    related_probe_exchange,
    {related_probe_two_exchanges, related_probe_pairs, related_probe_pairs_first},
    related_probe_deep,
    {related_mate_probe_first, related_mate_probe_exchange, related_mate_probe_exchange3},
    related_mate_probe_second,
};

int leaf_full_depth() { return leaf_full_depth_table[search_level]; }
int compute_search_depth(int ply) { return ply; }
void killer_store(int, int, int) {}
void killer_clear(int) {}
int time_check() { return 0; }
int in_check(int) { return 0; }
void movlist_try_first(int, int) {}
void update_second_pass_pawn_marker() {}
int leaf_decision(node_cache_t&, leaf_probe_result&) { return leaf_quiet; }

}  // namespace quendo
