// Keys and packed hands as the mate tables keep them. A position is identified by the two
// words of its board key (the stored word compared for identity, the index word that picks
// the table slot) and, separately, by the attacker's or defender's pieces in hand.
#pragma once

#include <cstdint>

namespace quendo {

// The two words of a board key.
struct table_key {
    std::uint32_t stored = 0;
    std::uint32_t index = 0;
};

// A packed hand as one word: bits 0-3 bishops, 4-7 rooks, 8-11 silvers, 12-15 golds,
// 16-19 lances, 20-23 knights, 24-31 pawns (the four bytes rook<<4|bishop, gold<<4|silver,
// knight<<4|lance, pawns read little-endian).
using hand_word = std::uint32_t;

// Hand kinds 1..7: pawn, lance, knight, silver, gold, bishop, rook.
constexpr int hand_word_shift(int kind) {
    constexpr int shifts[8] = {0, 24, 16, 20, 8, 12, 0, 4};
    return shifts[kind];
}

constexpr std::uint32_t hand_word_mask(int kind) {
    return kind == 1 ? 0xffu : 0xfu;
}

constexpr int hand_word_count(hand_word h, int kind) {
    return static_cast<int>((h >> hand_word_shift(kind)) & hand_word_mask(kind));
}

constexpr hand_word hand_word_with(hand_word h, int kind, int count) {
    const int s = hand_word_shift(kind);
    return (h & ~(hand_word_mask(kind) << s)) |
           ((static_cast<std::uint32_t>(count) & hand_word_mask(kind)) << s);
}

// Builds a hand from counts of pawn, lance, knight, silver, gold, bishop, rook.
constexpr hand_word make_hand_word(int pawn, int lance, int knight, int silver, int gold,
                                   int bishop, int rook) {
    hand_word h = 0;
    h = hand_word_with(h, 1, pawn);
    h = hand_word_with(h, 2, lance);
    h = hand_word_with(h, 3, knight);
    h = hand_word_with(h, 4, silver);
    h = hand_word_with(h, 5, gold);
    h = hand_word_with(h, 6, bishop);
    h = hand_word_with(h, 7, rook);
    return h;
}

constexpr int hand_word_total(hand_word h) {
    int n = 0;
    for (int k = 1; k <= 7; ++k) n += hand_word_count(h, k);
    return n;
}

// True when hand a holds at least as many of every kind as hand b. No count ever reaches
// the top bit of its field (at most 18 pawns, 4 of a minor kind), so each field can borrow
// from a guard bit set above it: a field whose guard survives the subtraction did not go
// negative.
constexpr bool hand_covers(hand_word a, hand_word b) {
    constexpr std::uint32_t guard = 0x80888888u;
    return (((a | guard) - b) & guard) == guard;
}

}  // namespace quendo
