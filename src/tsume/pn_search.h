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

// The defender's interposition tests at cur_ply: 0 when an interposition on the square is
// futile (the attacker takes the piece and mates within two plies more than `longest`, the
// longest mate the node has met, -1 for none), 1 otherwise. pn_futile_move tests the board
// interposition in cur_move.
int pn_futile_drop(int square, int pn_threshold, int dn_threshold, int longest);
int pn_futile_move(int square, int pn_threshold, int dn_threshold, int longest);
// Empties the list of cur_ply and adds the defender's moves onto the square by every piece
// that reaches it except the king on `king` (with their promotion forms); returns the count.
int pn_list_takers(int square, int king);
// 1 when the first piece behind the checker on its line (step: from the king towards the
// checker) is a slider of the checker's side that moves along that line, so that a piece put
// next to the king would only be taken with the check renewed.
int checker_backed(int checker, int step);
// 1 when the last five plies show the attacker's horse shuffling back and forth around the
// king's step out and back, and the square is where the attacker's move five plies ago went:
// a pawn dropped there only repeats the dance. Else 0.
int pn_horse_shuffle_square(int square);
// Removes every drop onto the square from a list of defences; returns the new count.
struct move_pair;
int kai_list_remove_drops_to(int count, move_pair* list, int square);
// For defence `index` (0 or 1) of the list of cur_ply, a king step to an empty square: the
// low key word of the position after the defence, the attacker's stored reply (a board move
// to an empty square) and the defender's stored king step, with the attacker's stored pn
// there; 0 when any part is missing.
std::uint32_t pn_transposition_key(int index, int& pn);

}  // namespace quendo
