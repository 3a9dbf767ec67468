// The evaluation's tactical terms: what the two sides' capture lists and threats are worth on
// the current ply, whether the opponent's best threat really wins, and the cost of pieces left
// without a defender.
//
// They read the board, piece list, hand tallies, free and full attack maps of cur_ply (the
// caller keeps them current), the node state (search_depth, search_width, search_level,
// game_stage) and the evaluation cells (eval/eval_cells.h), which the evaluation has set for the
// call.
#pragma once

#include "eval/eval_cells.h"
#include "search/node_cache.h"

namespace quendo {

// By search_level: how many plies past search_width still count as tactical nodes.
extern const int tactical_depth_table[8];

// The least gain a capture or threat must promise to count at the search depth, by
// search_level and game_stage (at most 8 of depth are told apart).
int depth_gain_threshold(int depth);

// The capture and threat score of the side, already multiplied by `weight` (the evaluation's
// eval_weight); sets the two best net gains of the evaluation cells. -score_inf when the side's
// king is attacked and the node treats that as lost. nostore as evaluate takes it: with 1 the
// full-width term, which stores in the node hash, is not asked. The capture lists come from
// the node's buffers when the cache says they are built, else they are built into those
// buffers here.
int tactical_balance(int nostore, int side, int weight, node_cache_t& cache);

// 1 when the opponent's best capture (its attacker on `from`, its target `to`) really wins
// against the evaluated side, 0 when the target can step away or the push can be stopped.
// Reads eval_own_index and eval_opp_best_net.
int threat_stands(int from, int to);

// The other side's costs of undefended pieces minus the side's own.
int loose_piece_balance(int side);

}  // namespace quendo
