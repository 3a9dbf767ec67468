// The long mate search (method 1): a depth-first proof-number search over checks that keeps
// proof numbers only. An attacker's node raises its own threshold one step at a time and
// sweeps its checks, each against the defender's node with that threshold; a defender's node
// sums the costs of its defences (interpositions charged by the squares between king and
// checker) and hands each defence the share of the threshold that is left. A proof number of
// 127 means disproven. Results go into the method's own table (long_hash.h) and, when a
// solution is wanted, into the solution table, from which the line is extracted at the end.
#pragma once

#include <cstdint>

namespace quendo {

// The proof number of the node searched last: 0 proven, 127 disproven, otherwise the lower
// bound reached.
extern int long_pn_out;
// Per-search state: the time limit (0 none) with its start tick, the mode of the call, the
// attacker's and defender's side codes, the attacker's own king (0 when it has none).
extern std::int64_t long_time_limit;
extern std::int64_t long_start_tick;
extern int long_mode;
extern int long_attacker;
extern int long_defender;
extern int long_own_king;

// The search from cur_ply for the attacker (side code). mode 1: the caller built the root's
// attack maps. time_ms 0: no limit. ply_limit bounds the stored mates a verification uses.
// The table must be allocated (tsume_long_hash_alloc). Results: > 0 the mate length with the
// first move in cur_move; 0 no mate within the limits; -1 stopped; -6 time limit; -7 no line
// could be extracted; -8 no check or too little material to mate.
int tsume_long_search(int side, int mode, int time_ms, int ply_limit);
// The same search with the root's checks narrowed to one first move (the game analysis asks
// whether the move played mates too): a board move matches by its origin and destination, a
// drop from the hand slot by the kind it drops.
struct move_pair;
int tsume_long_search_first_move(int side, int mode, int time_ms, int ply_limit,
                                 const move_pair& first);

// Sets the per-search side state for nodes run outside tsume_long_search (tests, probes).
void long_set_sides(int attacker);

// The nodes: the ply at which the mate ends (> 0), 0 not proven within the threshold, -1
// disproven (no check at all, or a defence whose attacker has none). long_pn_out holds the
// node's proof number; cur_move the mating move or the refutation. futility 1 marks a search
// made inside an interposition test.
int long_or_node(int futility, int attacker, int threshold, int ply_limit);
int long_and_node(int futility, int defender, int threshold, int ply_limit);

// The interposition tests at the defender's position of cur_ply: 0 when an interposition on
// the square is futile (the attacker takes it and mates as if nothing had been put there;
// longest is the longest mate met so far in the node, -1 for none), 1 otherwise.
// long_futile_move tests the board interposition in cur_move.
int long_futile_drop(int square, int threshold, int longest);
int long_futile_move(int square, int threshold, int longest);

// Orders the defences with their costs and mate plies by cost, largest first: for each
// position from the first, every later defence of strictly larger cost is swapped in.
struct movlist_entry;
void long_and_sort(int count, movlist_entry* moves, int* costs, int* plies);

}  // namespace quendo
