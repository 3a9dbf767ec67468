// The mate hash: the transposition table of the short mate search. Per position and side it
// keeps either a mate distance with the mating move or a depth to which no mate exists,
// with the attacker's hand, so that a stored result is reused whenever the attacker's hand
// now is at least as strong (a mate) or at most as strong (a proven failure).
//
// The *_at functions are the table itself over an explicit key and hand; the position-level
// operations in mate_hash_ops.h read the key and hands of the current ply and call them.
#pragma once

#include <cstdint>

#include "tsume/table_key.h"

namespace quendo {

// A failure that holds at every depth: the attacker had no check at all. Depths are far
// below it, so it outranks every depth-bounded failure.
constexpr int mate_no_check = -30000;

struct mate_hash_entry {
    std::uint32_t key;
    hand_word hand;       // the attacker's hand
    std::int16_t result;  // > 0 mate in that many plies; < 0 no mate within -result; 0 free
    std::uint8_t flags;   // written by the defence store only
    std::uint8_t from;    // origin square, or 1..7 the dropped kind; 0 no move
    std::uint8_t to;      // destination (+0x80 promote); in a failure without move: path mark
    std::uint8_t pad[3];
};
static_assert(sizeof(mate_hash_entry) == 16);

// Bit 0: the mate hash is enabled; bit 1: the engine's node hash. A failed allocation of the
// mate hash clears bit 0 for the rest of the run.
extern std::uint8_t table_enable_flags;
extern mate_hash_entry* mate_hash;
extern std::uint32_t mate_hash_mask;
extern std::uint32_t mate_hash_entries;  // entry count of the allocated table
extern table_key mate_hash_key0;         // key of the position at allocation
// Entry count asked for by the next allocation (the short-mate memory setting).
extern std::uint32_t mate_hash_requested_entries;

// Allocates (when enabled) and clears the table; root is the key of the current position.
// 0, or -1 when the memory could not be had (bit 0 of table_enable_flags is then cleared).
int mate_hash_alloc_for(const table_key& root);
void mate_hash_clear();
void mate_hash_free();
bool mate_hash_on();

// Home slot of a key for the side named (true = sente).
std::uint32_t mate_hash_slot_of(const table_key& key, bool sente);

// OR-node probe: the entry answering "does the attacker (hand `hand`) mate here within
// `depth`", or nullptr. Bumps tsume_path_dep for a path-dependent failure.
const mate_hash_entry* mate_hash_probe_at(const table_key& key, bool attacker_sente, hand_word hand,
                                          int depth);
// AND-node probe (slot of the defender, hand of the attacker).
const mate_hash_entry* mate_hash_probe_defence_at(const table_key& key, bool defender_sente,
                                                  hand_word attacker_hand);
// First same-key entry that is a mate with a move or a failure without a move; no hand test.
const mate_hash_entry* mate_hash_probe_exact_at(const table_key& key, bool sente);
// Probe of a replayed key: the first same-key entry decides; it answers when it is a mate
// with a move and `hand` covers its hand.
const mate_hash_entry* mate_hash_probe_replayed_at(const table_key& key, bool sente,
                                                   hand_word hand);

// OR-node store: result (> 0 mate, < 0 failure), move (from already a kind for a drop),
// to-or-mark.
void mate_hash_store_at(const table_key& key, bool attacker_sente, hand_word hand, int result,
                        int from, int to_or_mark);
// AND-node store (slot of the defender, hand of the attacker).
void mate_hash_store_defence_at(const table_key& key, bool defender_sente, hand_word attacker_hand,
                                int result, int from, int to, int flags);

}  // namespace quendo
