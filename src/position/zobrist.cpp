/*
 * Builds the key tables from a fixed random sequence and keeps zobrist_key in step with the board.
 * compute_hash sets the key from the piece list, and the hash functions then change it move by
 * move with XOR, which undoes itself, so unhash_move simply applies hash_move a second time. Hands
 * are left out of the key and packed separately into four bytes.
 */
#include "position/zobrist.h"

#include <cassert>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

zobrist_words zobrist_table[2][16][128];
zobrist_words zobrist_key;

namespace {

// Three overlapping draws combined by addition (not OR): the key values stored in files
// depend on exactly this.
std::uint32_t draw_word(key_generator& generator) {
    const std::uint32_t r1 = static_cast<std::uint32_t>(generator.next());
    const std::uint32_t r2 = static_cast<std::uint32_t>(generator.next());
    const std::uint32_t r3 = static_cast<std::uint32_t>(generator.next());
    // Each draw has 15 bits, so the three parts cover bits 17 to 31, 8 to 22 and 0 to 14, and a
    // sum in the overlaps can carry upwards.
    return (r1 << 17) + (r2 << 8) + r3;
}

inline void xor_entry(int side, int code, int index) {
    const zobrist_words& entry = zobrist_table[side_index(side)][code & 15][index];
    zobrist_key.stored ^= entry.stored;
    zobrist_key.index ^= entry.index;
}

}  // namespace

void init_zobrist() {
    key_generator generator;
    generator.state = 1;
    for (auto& block : zobrist_table)
        for (auto& row : block)
            for (auto& entry : row) entry = {};
    for (int side = 0; side < 2; ++side)
        for (int code = 1; code <= 15; ++code)
            for (int index = 11; index <= 99; ++index) {
                // The order of the draws is part of the stored keys: index comes before stored,
                // and indexes such as 20 that are no square still use up their draws.
                zobrist_words& entry = zobrist_table[side][code][index];
                entry.index = draw_word(generator);
                entry.stored = draw_word(generator);
            }
}

void compute_hash() {
    refresh_cur_pointers();
    zobrist_key = {};
    for (int slot = 1; slot <= 40; ++slot) {
        const int square = cur_piece_list[slot];
        // A piece in hand has a slot index of 111 or more and adds nothing to the key.
        if (square < 1 || square > 99) continue;
        const int code = cur_board[square];
        xor_entry(owner_of(code), code, square);
    }
}

void hash_xor_piece(int side, int code, int from, int to) {
    if (from >= 11 && from <= 99) xor_entry(side, code, from);
    if (to > 10) xor_entry(side, code, to);
}

void hash_move(int from, int to, int piece, int captured) {
    if (to <= 10) return;
    const int side = owner_of(piece);
    if (promotes(to)) {
        to = target_of(to);
        if (captured != 0) hash_xor_piece(owner_of(captured), captured, to, 0);
        hash_xor_piece(side, piece, from, 0);
        piece = promote_code(piece);
        // Puts the promoted code on the origin so that the shared last call, which XORs it at both
        // from and to, cancels it there and leaves it only on the target.
        hash_xor_piece(side, piece, from, 0);
    } else if (captured != 0) {
        hash_xor_piece(owner_of(captured), captured, to, 0);
    }
    hash_xor_piece(side, piece, from, to);
}

void unhash_move(int from, int to, int captured) {
    refresh_cur_pointers();
    assert(from >= 0 && from < board_bytes);
    const int piece = from >= 0 && from < board_bytes ? cur_board[from] : 0;
    hash_move(from, to, piece, captured);
}

void unhash_move(int from, int to, int /*piece*/, int captured) {
    unhash_move(from, to, captured);
}

void unhash_popped_move(int from, int to, int captured) {
    unhash_move(from, to, captured);
}

void pack_hand(int side, packed_hand& out) {
    count_hand(side);
    const std::uint8_t* block = hand_tally[side_index(side)];
    auto count = [&](int kind) { return block[2 * kind] & 0x0F; };
    out[0] = static_cast<std::uint8_t>(count(kind_rook) << 4 | count(kind_bishop));
    out[1] = static_cast<std::uint8_t>(count(kind_gold) << 4 | count(kind_silver));
    out[2] = static_cast<std::uint8_t>(count(kind_knight) << 4 | count(kind_lance));
    // Up to 18 pawns do not fit four bits, so they get a whole byte; the other counts share one, a
    // rook and two bishops giving 0x12.
    out[3] = block[2 * kind_pawn];
}

packed_hand pack_hand(int side) {
    packed_hand out{};
    pack_hand(side, out);
    return out;
}

int packed_count(const packed_hand& hand, int kind) {
    switch (kind) {
        case kind_pawn:
            return hand[3];
        case kind_lance:
            return hand[2] & 0x0F;
        case kind_knight:
            return hand[2] >> 4;
        case kind_silver:
            return hand[1] & 0x0F;
        case kind_gold:
            return hand[1] >> 4;
        case kind_bishop:
            return hand[0] & 0x0F;
        case kind_rook:
            return hand[0] >> 4;
        default:
            return 0;
    }
}

}  // namespace quendo
