// Helpers shared by the two proof-number mate searches (the long search and the proof-number
// search): the path records written at their nodes (to see repetitions on the search path),
// the hand tests of their tables, one ply down and up with the hand tallies kept, and the
// attacker's checks onto one square for the interposition tests.
#pragma once

#include <array>
#include <cstdint>

#include "tsume/table_key.h"
#include "tsume/tsume_state.h"

namespace quendo {

// One record per ply of the current search path: the low key word of the position, the
// hand of the side named at the push, the threshold the node was called with, and that side.
struct path_record {
    std::uint32_t key = 0;
    hand_word hand = 0;
    std::uint16_t threshold = 0;
    std::uint8_t side = 0;
};
extern std::array<path_record, tsume_max_ply + 1> path_records;

// Writes the record of cur_ply for the side (side code) with the threshold.
void path_record_push(int side, int threshold);
// 1 when the position of cur_ply stood on the path 2, 4, 6 .. plies back (down to
// tsume_base_ply) for the same side with a recorded hand that covers the side's hand now:
// the side has gained nothing by going round, so this is no progress.
int path_record_repeats(int side);
// The nearest record 3, 5, 7 .. plies back with the same key and side: 1 when its hand
// equals the side's hand now in every kind, else 0; 0 when there is none.
int path_record_same_hand(int side);

// The side's hand (from the hand tallies) holds at least the stored count of every kind.
bool hand_ge_stored(int side, hand_word stored);
// The stored hand holds at least the side's count of every kind.
bool hand_le_stored(int side, hand_word stored);

// cur_move made one ply deeper (key and hand tallies kept); piece is the moving code before
// the move, captured the code taken (0 none).
void solver_push(int piece, int captured);
// Back one ply from the move (from, to) made by solver_push.
void solver_pop(int from, int to, int piece, int captured);

// Fills the candidate list of cur_ply with the attacker's checks landing on the square,
// sorted; nothing when the attacker's own king stands attacked. Returns the count.
int list_checks_onto(int attacker, int square);

}  // namespace quendo
