// Key records of the search path and of the game, and the repetition questions asked by the
// search and by the game flow (sennichite).
#pragma once

#include <cstdint>
#include <vector>

#include "position/record_link.h"
#include "position/zobrist.h"

namespace quendo {

struct ply_hash_record {
    std::uint32_t stored = 0;
    packed_hand hand{};
};

// One record per ply of the search path.
extern ply_hash_record ply_hash_table[1600];
// One record per game move number: entry n describes the position after n moves with the hand
// of the side then to move. Grows as store_move_hash is called.
extern std::vector<ply_hash_record> move_hash_table;

// Record of cur_ply = (stored word, the side's packed hand).
void store_ply_hash(int side);
// compute_hash, then game record n = (stored word, the side's packed hand).
void store_move_hash(int side, int move_no);

// How many game records (at the move numbers where the side is to move) have the present
// stored word and a hand equal to the side's present hand.
int count_hash_repeats(int side);

// Search repetition tests for the side to move at cur_ply; each answers 1 or 0.
int is_repeat_same_hands(int side);
int is_repeat_opponent_not_richer(int side);
int is_repeat_side_not_richer(int side);
int is_repeat_side_not_poorer(int side);
// is_repeat_same_hands; key_seen tells whether its walk met a record with the present key. When
// it met none, repeat_side_hands answers 0 for as long as the key, cur_ply, cur_move_no and the
// records stay as they are (its walk covers the same path plies and a narrower window).
int repeat_same_hands_seen(int side, bool& key_seen);
// is_repeat_side_not_richer, and when it answers 0 is_repeat_side_not_poorer, from one walk over
// the path and the game window (the two look at the same records): 1 when the first answers 1,
// 2 when the second does, else 0.
int repeat_side_hands(int side);

// Hand counts of a ply: gote's count of kind k in counts[k], sente's in counts[8 + k] (k 1..7).
void count_hand_kinds(int ply, int counts[16]);
// 0 when the squares and both hands agree, else the first differing square (11..99) or, when
// the boards agree, the first kind (1..7) whose count differs for either side.
int compare_plies(int a, int b);

// How many times the position of ply a has occurred on the current line of the record, itself
// included, walking the line back through record_link; s is the side to move at ply a. 0 when
// the record is full or no scratch ply is left above a.
int sennichi_count(int ply, int side);

}  // namespace quendo
