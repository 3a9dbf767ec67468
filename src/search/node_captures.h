// The node's own captures and its answers to the opponent's captures: the two generators of
// the node move selection that turn the two capture lists into candidates.
//
// Both read the board, hand tallies, attack maps and pin lists of cur_ply, both capture lists
// (capture_list[0] the side to move's, [1] the opponent's) and the node values the selection
// sets before them (own_best_gain, opp_best_gain, mutual_gain, side_is_sente, opp_index),
// with search_depth, search_width, search_level and game_stage. Candidates go into cur_ply's
// movlist through the adders.
#pragma once

#include <cstdint>

namespace quendo {

// By piece code 0..15: the least value a capture counts at depth 1 or less.
extern const std::uint8_t hand_weight_table[16];
// By search_level: how many plies past search_width the gain thresholds still ease.
extern const std::uint8_t width_extra_table[8];

// The side's profitable captures and promotions from capture_list[0], at most six entries
// (four beyond depth 4), with priority four times the capture's value.
void gen_captures(int side, int enemy_king);

// Adds (from, to) with priority base_priority when the move's estimate e (estimate_move_value)
// is at most 0, base_priority + 2e below 100, and 255 from 100 up.
void add_by_estimate(int side, int from, int to, int base_priority);

// Walks the opponent's capture_list[1] and answers each threatened piece with the target
// generators, at most four targets (five at ply 0). node_type as for the node selection: 0 runs
// every answer, 1 and 2 only the exchanges. Sets threat_max to the largest net gain of a
// threat that got an answer worth its size.
void answer_opponent_captures(int side, int node_type);

}  // namespace quendo
