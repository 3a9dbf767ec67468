// Hand tallies: per side the number of pieces in hand and, per kind, the count and one hand
// slot holding that kind. They describe the hands of cur_ply as long as every ply change goes
// through push_move and pop_move; count_hands rebuilds them from the hand slots.
#pragma once

#include <cstdint>

namespace quendo {

// hand_tally[side index][byte]: byte 0 the total in hand, byte 2k the count of kind k (1..7),
// byte 2k + 1 a hand slot holding kind k (valid only while the count is not 0). Gote's block
// (index 0) comes first.
extern std::uint8_t hand_tally[2][16];

inline int hand_total(int index) {
    return hand_tally[index][0];
}
inline int hand_count(int index, int kind) {
    return hand_tally[index][2 * kind];
}
inline int hand_slot(int index, int kind) {
    return hand_tally[index][2 * kind + 1];
}

// After a move made on cur_ply: a drop takes a piece out of the mover's hand, a capture adds
// the captured kind to it. piece is the moving piece code before the move.
void hand_tally_make(int from, int piece, int captured);
// As hand_tally_make, counts only (slot indexes untouched).
void hand_count_make(int from, int piece, int captured);
// The reverse of the two above, after the ply was lowered.
void hand_tally_unmake(int from, int piece, int captured);
void hand_count_unmake(int from, int piece, int captured);

// Recounts both blocks from the hand slots of cur_ply (slot indexes: the lowest slot of each
// kind).
void count_hands();
// Recounts one block; side is a side code (exactly 0x80 or 0).
void count_hand(int side);

}  // namespace quendo
