// The ordered mate search (method 3): the short mate search's iterative deepening over
// checks and defences, where every node also returns a pair of counts (p: how far from a
// proven mate, q: how far from a proven escape) and keeps them in its own table. A node met
// again in a deeper iteration reads its children's counts first and tries the most promising
// checks and the most stubborn defences first.
#pragma once

namespace quendo {

// The pair of counts a node answers with; both 0..255.
struct mate_counts {
    int p = 1;
    int q = 1;
};

// Mate length in plies, with the first move in cur_move; 0 no mate up to max_depth; -1 stop
// request; -6 time limit; -8 proven that no mate exists. The driver allocates the table
// around it (ordered_hash_alloc / ordered_hash_free, ordered_hash.h), as it does the mate
// hash and the solution table. mode 1: the caller has built the root's attack map.
int tsume_ordered_search(int attacker, int mode, int max_depth, int time_limit_ms);

// As tsume_or_node and tsume_and_node of the short search (depth, mode, the defender's unused
// argument), plus the counts.
int ordered_or_node(int attacker, int depth, int mode, mate_counts& counts);
int ordered_and_node(int defender, int depth, int mode, int unused, mate_counts& counts);

// 1 while the ordered search runs (cleared on every exit).
extern int ordered_search_running;

}  // namespace quendo
