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

}  // namespace quendo
