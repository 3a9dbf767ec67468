// The selective node search below the root: a negamax alpha-beta search whose depth is the
// effective depth of the line. A node tries its cheap exits first (mate-result table,
// repetitions, learning table, book hash, node hash, transposition table, shallow mate
// searches), decides past the full-width plies whether the position is quiet, and otherwise
// searches the candidates of the node move selection with the related-position moves added.
#pragma once

#include <cstdint>

#include "position/position_stack.h"
#include "search/think_state.h"

namespace quendo {

// node_side (the side to move at the current node) is a field of the node state
// (search/think_state.h). Every entry below takes the running think's state: the node search
// reads its time-up and root-search flags, sets time_up when the time check fires and counts
// its node exits and table stores in think.node_search_stats.

// Searches cur_ply for node_side within (alpha, beta) and returns the score. Leaves the best
// move in cur_move ((0, 0) when the node ended without one, the pass (1, 0) for a pass
// cut-off) and writes the best line of the ply.
int node_search(think_state_t& think, int alpha, int beta);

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
// Searches the move in cur_move (the root searches and the hash move) with the tag it carries:
// -1 when a history filter rejects it, 1 on a beta cut-off, 0 otherwise; *value gets the move's
// score.
int search_one_move(think_state_t& think, int alpha, int beta, int* value,
                    node_refutations& refutations, int tag);

// The highest ply at which a node still searches: above it the node answers its static value,
// so that the deepest nested search a node may start (the threat answers' defence ply and the
// quick mate search of 25 plies above it, plus the child's move) stays on the stack.
inline constexpr int node_nested_search_reach = 27;
inline constexpr int node_search_ply_limit = 1599 - node_nested_search_reach;

// The node exit kinds and node_search_stats_t are in search/think_state.h.
// The driver's name of an exit kind ("mate-table", "tt", ...).
const char* node_exit_name(int kind);
// Plays (from, to) on the next ply (its search-line and solver-line entries filled with the tag,
// class byte and extra byte; a pattern's first move activating its sequence), searches it for
// the opponent within (alpha, beta) and takes it back. Returns the value for the side and the
// opponent's reply in `reply`; a stop unwinds with the board, node_side and search_depth
// restored. With no room left on the ply stack it answers alpha with no reply.
int play_and_search(think_state_t& think, int side, int from, int to, int tag, int class_byte,
                    int extra_byte, int alpha, int beta, move_pair& reply);
// Test hook: called with the think's state after every child search, before the node tests
// its time_up.
extern void (*node_search_after_child_hook)(think_state_t& think);
// 1 (the default): a node's first static evaluation takes the capture lists its leaf decision
// built instead of building them again. Tests set 0 to compare with lists built anew.
extern int node_search_keeps_leaf_captures;

}  // namespace quendo
