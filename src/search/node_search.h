// The selective node search below the root: a negamax alpha-beta search whose depth is the
// effective depth of the line. A node tries its cheap exits first (mate-result table,
// repetitions, learning table, book hash, node hash, transposition table, shallow mate
// searches), decides past the full-width plies whether the position is quiet, and otherwise
// searches the candidates of the node move selection with the related-position moves added.
#pragma once

#include <cstdint>

#include "position/position_stack.h"

namespace quendo {

// The side code of the side to move at the current node; toggled around every child search.
extern int node_side;

// Searches cur_ply for node_side within (alpha, beta) and returns the score. Leaves the best
// move in cur_move ((0, 0) when the node ended without one, the pass (1, 0) for a pass
// cut-off) and writes the best line of the ply.
int node_search(int alpha, int beta);

// Refutation memory of a node, shared between its children's searches.
struct node_refutations {
    // Moves refuted by a recapture on their destination: their twins (the same move with the
    // other promotion choice) are skipped.
    static constexpr int capacity = 32;
    int refuted_count = 0;
    move_pair refuted[capacity];
    // Squares where a pawn drop or a lance drop was refuted by a capture (bit per square).
    std::uint8_t pawn_drop_refuted[100] = {};
    std::uint8_t lance_drop_refuted[100] = {};
};

inline constexpr int search_one_rejected = -1;
inline constexpr int search_one_cutoff = 1;
inline constexpr int search_one_done = 0;
// Searches the move in cur_move (the root searches and the hash move): -1 when a history filter
// rejects it, 1 on a beta cut-off, 0 otherwise; *value gets the move's score.
int search_one_move(int alpha, int beta, int* value, node_refutations& refutations, int tag);

// The highest ply at which a node still searches: above it the node answers its static value,
// so that the deepest nested search a node may start (the threat answers' defence ply and the
// quick mate search of 25 plies above it, plus the child's move) stays on the stack.
inline constexpr int node_nested_search_reach = 27;
inline constexpr int node_search_ply_limit = 1599 - node_nested_search_reach;

// How nodes ended, counted per kind for the driver and the tests, and the table stores the node
// search made (the evaluation's own node-hash stores are not counted).
enum node_exit : int {
    node_exit_mate_table,        // the mate-result table held a mate
    node_exit_repetition,        // repetition with identical hands (or perpetual check)
    node_exit_history_cycle,     // an exchange cycle of the search line
    node_exit_learning,          // learning table (exact or superior hand)
    node_exit_book_hash,         // book-hash hit
    node_exit_repetition_hands,  // repetition with different hands
    node_exit_node_hash_pass,    // pass cut-off from the node hash
    node_exit_ply_limit,         // no room left on the stack
    node_exit_two_passes,        // two passes in a row
    node_exit_tt,                // transposition-table value
    node_exit_tt_pass,           // pass cut-off from the opponent's table entry
    node_exit_leaf_won,          // the leaf decision found a mating shape
    node_exit_mate_search,       // the leaf's mate-in-one search
    node_exit_leaf_static,       // a quiet leaf: the static value
    node_exit_no_move,           // the selection found the side lost
    node_exit_selection_mate,    // the selection placed a mate
    node_exit_empty_list,        // no candidate: the static value
    node_exit_time_up,           // the think's time ran out
    node_exit_searched,          // candidates searched
    node_exit_count
};
// The driver's name of an exit kind ("mate-table", "tt", ...).
const char* node_exit_name(int kind);

struct node_search_stats_t {
    std::uint64_t exits[node_exit_count] = {};
    std::uint64_t node_hash_stores = 0;
    std::uint64_t tt_stores = 0;
    int max_ply = 0;  // the deepest ply a node was searched at
};
extern node_search_stats_t node_search_stats;
void node_search_stats_reset();
// Plays (from, to) on the next ply (its search-line and solver-line entries filled with the tag,
// class byte and extra byte; a pattern's first move activating its sequence), searches it for
// the opponent within (alpha, beta) and takes it back. Returns the value for the side and the
// opponent's reply in `reply`; a stop unwinds with the board, node_side and search_depth
// restored. With no room left on the ply stack it answers alpha with no reply.
int play_and_search(int side, int from, int to, int tag, int cls, int extra, int alpha, int beta,
                    move_pair& reply);
// Test hook: called after every child search, before the node tests time_up.
extern void (*node_search_after_child_hook)();

}  // namespace quendo
