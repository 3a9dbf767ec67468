// The proof-number mate search: every node keeps a proof number (how many more positions at
// least must be proven for a mate) and a disproof number (how many for no mate); an
// attacker's node is proven by one check, a defender's node by every defence. The root is
// searched again and again with its proof-number threshold raised by one until it is proven,
// disproven, or the threshold reaches the progress limit. Results live in pn_hash.
#pragma once

#include <cstdint>

namespace quendo {

// Per-solve state.
extern int pn_nested;  // 1 while a verification re-solve runs inside another solve
extern std::int64_t pn_time_limit;
extern std::int64_t pn_start_tick;
extern int pn_attacker;  // side codes
extern int pn_defender;
extern int pn_own_king;  // the attacker's own king square, 0 when none
extern int pn_root_threshold;
extern int pn_root_ply;  // the ply the running search started at

// The attacker (side code) searches from cur_ply with a time limit in ms (0 none), a bound on
// the plies of mates used (the driver passes 1600) and a progress limit (the driver 4000).
// Answers: > 0 mate length (first move in cur_move), 0 stopped from outside, -1 user stop,
// -6 time limit, -7 no line could be extracted, -8 no mate (disproven, or the progress limit
// of 2047 or more reached), -10 the progress limit below 2047 reached. cur_ply, the key and
// the hand tallies are as at the call afterwards.
int tsume_pn_search(int side, int time_ms, int ply_limit, int progress_limit);

// Attacker's and defender's nodes: thresholds in through pn and dn, the node's numbers out.
// They return the ply at which the mate ends (> 0), 0 (not settled within the threshold) or
// -1 (disproven); cur_move holds the mating move or the refutation.
int pn_or_node(int futility, int& pn, int& dn, int ply_limit);
int pn_and_node(int futility, int& pn, int& dn, int ply_limit);

// The attacker's checks onto the square for the running proof-number search.
int list_checks_onto_pn(int square);

}  // namespace quendo
