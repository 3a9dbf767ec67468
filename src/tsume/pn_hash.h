// The table of the proof-number search: per attacker's or defender's position (both with the
// attacker's hand) a proof and a disproof number, the best move, and for a proof the mate
// distance. It collects its own garbage: when free entries run short, the entries with the
// smallest proof numbers above 1 (the cheapest to find again) are freed.
//
// The *_at functions work on an explicit key, side and attacker hand so that the table can be
// tried without a position; the others read the key of cur_ply and the hand tallies.
#pragma once

#include <cstdint>

#include "tsume/table_key.h"

namespace quendo {

struct pn_hash_entry {
    std::uint32_t key;
    hand_word hand;       // the attacker's hand
    std::uint16_t flags;  // distance of a proof, else the ply limit of the store; + pn_flag_*
    std::int16_t pn;      // 0 proven, 1..4094, 4095 disproven, -1 empty, -2 freed
    std::int16_t dn;
    std::uint8_t from;  // board square, or the dropped kind
    std::uint8_t to;    // + 0x80 promote
};

constexpr int pn_proven = 0;
constexpr int pn_disproven = 4095;
constexpr int pn_infinite_dn = 0x7FFF;
constexpr std::int16_t pn_empty = -1;
constexpr std::int16_t pn_freed = -2;
constexpr std::uint16_t pn_flag_distance = 0x07FF;
constexpr std::uint16_t pn_flag_path = 0x0800;  // leaned on a repetition on the path
constexpr std::uint16_t pn_flag_max2 = 0x1000;  // defender: pn of the larger of two defences

extern pn_hash_entry* pn_hash;
extern std::uint32_t pn_hash_count;
extern std::uint32_t pn_hash_free_entries;
// Entry count asked for by the next allocation (the long-mate memory setting), clamped.
extern std::uint32_t pn_hash_requested_entries;
// The largest root threshold of the running search; stored proof numbers are capped by it.
extern int pn_progress_limit;

// 0, or -1 when the table cannot be had.
int pn_hash_alloc();
void pn_hash_clear();
void pn_hash_free();
std::uint32_t pn_hash_free_count();
// Frees entries of pn 2, 3, .. until 30 % of the table is free (proofs, disproofs and pn 1
// are kept).
void pn_hash_collect();
// Collections that freed entries since the program started (the benchmarks read it).
extern std::uint64_t pn_hash_collections;

// side: the side to move in the position (its slot parity); hand: the attacker's hand.
// `path_dep` is raised when an applying unproven entry leaned on a repetition.
const pn_hash_entry* pn_hash_probe_at(const table_key& key, int side, hand_word hand,
                                      int& path_dep);
const pn_hash_entry* pn_hash_probe_defence_at(const table_key& key, int side, hand_word hand,
                                              int& path_dep);
void pn_hash_store_at(const table_key& key, int side, hand_word hand, int pn, int dn, int from,
                      int to, int flags);
void pn_hash_store_defence_at(const table_key& key, int side, hand_word hand, int pn, int dn,
                              int from, int to, int flags);
// Frees every entry of that key on the walk (any hand).
void pn_hash_delete_at(const table_key& key, int side);

// The same on the position of cur_ply (side codes; from as a hand slot or square).
const pn_hash_entry* pn_hash_probe(int attacker);
const pn_hash_entry* pn_hash_probe_defence(int defender);
void pn_hash_store(int attacker, int pn, int dn, int from, int to, int flags);
void pn_hash_store_defence(int defender, int pn, int dn, int from, int to, int flags);
void pn_hash_delete(int attacker);

}  // namespace quendo
