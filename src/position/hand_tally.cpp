#include "position/hand_tally.h"

#include <cstring>

#include "position/position_stack.h"

namespace quendo {

std::uint8_t hand_tally[2][16];

namespace {

// The lowest hand slot of cur_ply holding exactly the code, 0 when none.
int lowest_slot_holding(int code) {
    const std::uint8_t* board = ply_board[cur_ply];
    const int end = hand_end[cur_ply];
    for (int hand = first_hand_slot; hand < end; ++hand)
        if (board[hand] == code) return hand;
    return 0;
}

void set_slot(std::uint8_t* block, int kind, int code) {
    block[2 * kind + 1] = static_cast<std::uint8_t>(lowest_slot_holding(code));
}

// with_slots: keep the slot bytes current (the tally form) or leave them (the count form).
void tally_make(int from, int piece, int captured, bool with_slots) {
    const int side = owner_of(piece);
    std::uint8_t* block = hand_tally[side_index(side)];
    if (is_drop_from(from)) {
        const int kind = piece & 7;
        --block[0];
        if (--block[2 * kind] > 0 && with_slots) set_slot(block, kind, piece);
    } else if (captured != 0) {
        const int kind = captured & 7;
        ++block[0];
        ++block[2 * kind];
        // The captured piece may have filled a free slot below the one the tally names; the
        // tally always names the lowest, as a recount would.
        if (with_slots) set_slot(block, kind, kind | side);
    }
}

void tally_unmake(int from, int piece, int captured, bool with_slots) {
    const int side = owner_of(piece);
    std::uint8_t* block = hand_tally[side_index(side)];
    if (is_drop_from(from)) {
        const int kind = piece & 7;
        ++block[0];
        ++block[2 * kind];
        // Searched again even when other pieces of the kind are in hand: the drop may have come
        // from the lowest slot, and the tally must name the same slot as before the move.
        if (with_slots) set_slot(block, kind, piece);
    } else if (captured != 0) {
        const int kind = captured & 7;
        --block[0];
        if (--block[2 * kind] > 0 && with_slots) set_slot(block, kind, kind | side);
    }
}

}  // namespace

void hand_tally_make(int from, int piece, int captured) {
    tally_make(from, piece, captured, true);
}
void hand_count_make(int from, int piece, int captured) {
    tally_make(from, piece, captured, false);
}
void hand_tally_unmake(int from, int piece, int captured) {
    tally_unmake(from, piece, captured, true);
}
void hand_count_unmake(int from, int piece, int captured) {
    tally_unmake(from, piece, captured, false);
}

namespace {

// A recount's answer is a function of the hand slots and of the block it starts from (the slot
// bytes of kinds not in hand stay as they were). Recounting a block that is already the answer
// for the same slots changes nothing, and the searches recount the same hands many times over
// (every table probe and store of a node packs the side's hand), so the last answer is kept:
// the hand end and every hand slot byte of the recounted ply, and each block as the recount
// left it. A block is skipped only when the slots are the same and the block still holds what
// the recount left, byte for byte; anything that wrote the tally since (move making, a scope
// putting a saved tally back) shows as a difference.
struct recount_memo {
    std::uint8_t end = 0;
    std::uint8_t slots[hand_slot_count] = {};
    std::uint8_t block[2][16] = {};
    bool valid[2] = {};
};
recount_memo memo;

std::uint64_t word_at(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The memo's hand end and 38 slot bytes against the current ones (four words and one
// overlapping the last), without a branch per word.
bool same_slots(int end, const std::uint8_t* slots) {
    static_assert(hand_slot_count == 38);
    const std::uint8_t* m = memo.slots;
    return (static_cast<std::uint64_t>(memo.end ^ end) | (word_at(m) ^ word_at(slots)) |
            (word_at(m + 8) ^ word_at(slots + 8)) | (word_at(m + 16) ^ word_at(slots + 16)) |
            (word_at(m + 24) ^ word_at(slots + 24)) | (word_at(m + 30) ^ word_at(slots + 30))) == 0;
}

// 1 when the memo's block of the side index is valid and the tally's block is that block.
int block_kept(int index) {
    const std::uint8_t* a = memo.block[index];
    const std::uint8_t* b = hand_tally[index];
    const std::uint64_t differs = (word_at(a) ^ word_at(b)) | (word_at(a + 8) ^ word_at(b + 8));
    return static_cast<int>(memo.valid[index]) & static_cast<int>(differs == 0);
}

// Recounts the blocks in the mask (bit 0 gote's, bit 1 sente's) that the memo does not show to
// be the answer already: clears their counts (slot bytes stay) and walks the hand slots
// downwards so that each kind's slot byte ends at its lowest slot. Both blocks are tested
// every time, so that whether the recount is skipped costs one branch however the callers mix.
void recount(int blocks) {
    const std::uint8_t* board = ply_board[cur_ply];
    const int end = hand_end[cur_ply];
    const std::uint8_t* slots = board + first_hand_slot;
    // One branch for the common case, that nothing needs recounting.
    const int same = static_cast<int>(same_slots(end, slots));
    blocks &= ~((block_kept(0) | block_kept(1) << 1) & -same);
    if (blocks == 0) return;
    if (!same) {
        memo.end = static_cast<std::uint8_t>(end);
        std::memcpy(memo.slots, slots, sizeof memo.slots);
        memo.valid[0] = memo.valid[1] = false;
    }
    for (int index = 0; index < 2; ++index) {
        if (!(blocks >> index & 1)) continue;
        hand_tally[index][0] = 0;
        for (int kind = 1; kind <= 7; ++kind) hand_tally[index][2 * kind] = 0;
    }
    for (int hand = end - 1; hand >= first_hand_slot; --hand) {
        const int code = board[hand];
        if (code == 0) continue;
        const int index = side_index(owner_of(code));
        if (!(blocks >> index & 1)) continue;
        const int kind = code & 7;
        std::uint8_t* block = hand_tally[index];
        ++block[0];
        ++block[2 * kind];
        block[2 * kind + 1] = static_cast<std::uint8_t>(hand);
    }
    for (int index = 0; index < 2; ++index) {
        if (!(blocks >> index & 1)) continue;
        std::memcpy(memo.block[index], hand_tally[index], sizeof memo.block[index]);
        memo.valid[index] = true;
    }
}

}  // namespace

void count_hands() {
    recount(3);
}

void count_hand(int side) {
    recount(static_cast<int>(side == sente) << 1 | static_cast<int>(side == gote));
}

}  // namespace quendo
