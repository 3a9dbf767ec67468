// The position table of the long mate search: per position (board key and the attacker's
// hand) a proof number of the attacker's or defender's node, a mate with its move and
// distance, or a disproof. Attacker and defender positions live on slots of opposite parity.
// The *_at functions work on an explicit key and hand so that the rules can be tested
// without a position; the others read the key of cur_ply and the hand tallies.
#pragma once

#include <cstdint>

#include "tsume/table_key.h"

namespace quendo {

struct tsume_long_hash_entry {
    std::uint32_t key;      // stored word of the board key
    hand_word hand;         // the attacker's hand, for defender positions too
    std::int16_t distance;  // mate: plies to mate; defender no-mate: 1 when path-dependent
    std::int8_t pn;         // 0 mate, 1..126 lower bound, 127 disproven, -1 empty, -2 deleted
    std::uint8_t from;      // mating move or refutation: square, or the dropped kind
    std::uint8_t to;        // destination (+0x80 promote); attacker no-mate: bit 0 path flag
    // A mate whose line went into the solution table as it was proven. The interposition
    // tests prove mates with solution writes off; such a mate says nothing of a line.
    bool recorded;
};

constexpr int long_pn_disproven = 127;
constexpr std::int8_t long_pn_empty = -1;
constexpr std::int8_t long_pn_deleted = -2;
// How many slots one walk examines at most.
constexpr int long_walk_steps = 100;

extern tsume_long_hash_entry* tsume_long_hash;
extern std::uint32_t tsume_long_hash_entries;
// Entry count asked for by the next allocation (the long-mate memory setting, or the
// engine's own size around a think).
extern std::uint32_t tsume_long_requested_entries;

// 0, or -1 when the memory cannot be had; also takes the root key (compute_hash).
int tsume_long_hash_alloc();
void tsume_long_hash_clear();
void tsume_long_hash_free();

// Home slot of a position whose side is sente when `for_sente` (attacker positions under the
// attacker's side, defender positions under the defender's).
std::uint32_t tsume_long_home(std::uint32_t index_word, bool for_sente);

// The probes: the entry that applies to this hand, or nullptr. `attacker_probe` makes an
// entry of pn 1 end the walk (it says nothing an attacker node does not already know).
const tsume_long_hash_entry* tsume_long_probe_at(const table_key& key, bool for_sente,
                                                 hand_word hand, bool attacker_probe);
// A mate entry (pn 0) with the key whose stored hand `hand` covers.
const tsume_long_hash_entry* tsume_long_probe_replayed_at(const table_key& key, bool for_sente,
                                                          hand_word hand);
// The stores; pn is capped at 127. `word` is the distance, or the defender's path flag;
// `recorded` marks a mate whose line the solution table holds.
void tsume_long_store_at(const table_key& key, bool for_sente, hand_word hand, int pn, int from,
                         int to, int word, bool recorded = false);
void tsume_long_store_defence_at(const table_key& key, bool for_sente, hand_word hand, int pn,
                                 int from, int to, int word, bool recorded = false);

// The same on the position of cur_ply (side codes). A drop's from goes in as the hand slot
// and is stored as the kind. The attacker probe counts a path-dependent no-mate entry in
// tsume_path_dep.
// While an interposition test has taken a defender's piece off the board, the positions it
// searches lack that piece: the same board and attacker's hand in a real position leave the
// defender one piece more to interpose. Such positions get keys of their own (the board key
// changed by a term for each piece taken off), so that no mate proven without the piece is
// ever read for a position where the defender still has it. They still read the mates of
// real positions, which hold there a fortiori. Calls nest; each begin has its end.
void tsume_long_lift_begin(int piece_code);
void tsume_long_lift_end(int piece_code);
// The key the table files the current position under.
table_key tsume_long_key();

const tsume_long_hash_entry* tsume_long_probe(int attacker);
const tsume_long_hash_entry* tsume_long_probe_defence(int defender);
void tsume_long_store(int attacker, int pn, int from, int to, int distance, bool recorded = false);
void tsume_long_store_defence(int defender, int pn, int from, int to, int word,
                              bool recorded = false);

}  // namespace quendo
