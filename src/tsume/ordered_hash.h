// The table of the ordered mate search (method 3): the mate hash's results, moves and hand
// rule, and beside each result the pair of counts (p: how far from a proven mate, q: how far
// from a proven escape) that orders the moves of the next, deeper iteration.
#pragma once

#include <cstdint>

#include "tsume/table_key.h"

namespace quendo {

// A failure at every depth (no check at all, or every check refuted for good). Depths stay
// far below it.
constexpr int ordered_no_mate = -30000;

struct ordered_hash_entry {
    std::uint32_t key;
    hand_word hand;       // the attacker's hand
    std::int16_t result;  // > 0 mate length; < 0 no mate within -result; 0 free
    std::uint8_t path;    // defender entry: 1 when the result leaned on a repetition
    std::uint8_t from;    // origin square, or 1..7 the dropped kind; 0 none
    std::uint8_t to;      // destination (+0x80); attacker failure: 1 = path-dependent
    std::uint8_t p;
    std::uint8_t q;
    std::uint8_t pad;
};
static_assert(sizeof(ordered_hash_entry) == 16);

extern ordered_hash_entry* tsume_ordered_hash;
extern std::uint32_t ordered_hash_mask;
extern table_key ordered_hash_key0;

// Allocates (entry count of the mate hash's setting) and clears the table for the position
// of cur_ply. 0; -1 when the memory could not be had (bit 0 of table_enable_flags is then
// cleared). With bit 0 already clear nothing is allocated and the answer is 0.
int ordered_hash_alloc();
void ordered_hash_free();
void ordered_hash_clear();
bool ordered_hash_on();

// The attacker's entry of cur_ply: a mate the attacker's hand covers, or a failure (of any
// depth) whose hand covers the attacker's; nullptr when none.
const ordered_hash_entry* ordered_probe_or(int attacker);
// The defender's entry of cur_ply, by the mate hash's defence rule.
const ordered_hash_entry* ordered_probe_and(int defender);
// Stores with the mate hash's replacement rules (from a board square or a hand slot), with
// the entry's two counts: how far from a proven mate and from a proven escape.
void ordered_store_or(int attacker, int result, int from, int to, int to_mate, int to_escape);
void ordered_store_and(int defender, int result, int from, int to, int path, int to_mate,
                       int to_escape);

}  // namespace quendo
