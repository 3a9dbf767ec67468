// Position keys: the key tables, the key of cur_ply and its incremental updates, and packed
// hands. The tables are generated from a fixed linear congruential generator so that keys
// stored in files and tables stay valid on every machine.
#pragma once

#include <array>
#include <cstdint>

namespace quendo {

// A key over the pieces on the board: the stored word is kept in the key records and the
// mate tables and compared to recognise a position (the "low" word elsewhere); the index word
// gives the search tables their bucket (the "high" word). No hand and no side to move.
struct zobrist_words {
    std::uint32_t stored = 0;
    std::uint32_t index = 0;

    friend bool operator==(const zobrist_words&, const zobrist_words&) = default;
    std::uint64_t as_u64() const { return std::uint64_t{index} << 32 | stored; }
};

// zobrist_table[side index][piece code & 15][index]: only codes 1..15 and indexes 11..99 are
// filled; gote's block comes first.
extern zobrist_words zobrist_table[2][16][128];
// The key of cur_ply.
extern zobrist_words zobrist_key;

// The run-time generator the tables come from: state = state * 214013 + 2531011 (mod 2^32),
// each draw returns bits 16..30 of the new state.
struct key_generator {
    std::uint32_t state = 1;
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// Fills the tables from seed 1; called by init_board_tables and engine_init.
void init_zobrist();
// Sets zobrist_key from scratch for cur_ply.
void compute_hash();
// XORs (side, code, from) into the key when from is 11..99 and (side, code, to) when to is
// above 10: moving a piece is one call, adding or removing one a call with the other index 0.
void hash_xor_piece(int side, int code, int from, int to);
// Applies a move's change to the key without a board. piece is the moving code before the
// move, captured the captured code (0 none).
void hash_move(int from, int to, int piece, int captured);
// Takes a made move back out of the key, reading the moving piece from the board of cur_ply,
// which holds the position before the move. The four-argument form ignores its piece.
void unhash_move(int from, int to, int captured);
void unhash_move(int from, int to, int piece, int captured);
void unhash_popped_move(int from, int to, int captured);

// A hand in four bytes: rook << 4 | bishop, gold << 4 | silver, knight << 4 | lance, pawns.
using packed_hand = std::array<std::uint8_t, 4>;
// Recounts the side's block of hand_tally (count_hand) and packs it.
void pack_hand(int side, packed_hand& out);
packed_hand pack_hand(int side);
// The count of a kind 1..7 in a packed hand.
int packed_count(const packed_hand& hand, int kind);

}  // namespace quendo
