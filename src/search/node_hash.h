// The node hash: the game search's per-think position table. The evaluation stores every
// static value it computes, the node search its values and best moves with a kind byte, and
// the node search probes it before searching a node. Allocated for one think (or one
// look-ahead) while bit 1 of table_enable_flags is set; its size follows the installed memory.
#pragma once

#include <cstdint>

#include "position/zobrist.h"
#include "search/table_slot.h"

namespace quendo {

struct node_hash_entry {
    std::uint32_t key;  // the stored word of the position's key
    packed_hand hand;   // the side to move's hand
    std::int16_t value;
    std::uint16_t ply;  // cur_ply at the store
    std::uint8_t kind;  // 0 empty; else the caller's kind (evaluation 1; node search 1, 2, 3)
    std::uint8_t from;  // from square, or the kind of a dropped piece; 0 with no move
    std::uint8_t to;    // + 0x80 promotes; 0 with no move
    std::uint8_t spare;
};
static_assert(sizeof(node_hash_entry) == 16);

inline constexpr int node_hash_walk_steps = 8;
// Above this much installed memory the table has node_hash_large entries, else
// node_hash_small.
inline constexpr std::uint64_t node_hash_memory_threshold = 130ull * 1024 * 1024;
inline constexpr std::uint32_t node_hash_large = 0x40000;
inline constexpr std::uint32_t node_hash_small = 0x20000;

extern node_hash_entry* node_hash;
extern std::uint32_t node_hash_entries;

// The entry count for the installed memory the platform reports.
std::uint32_t node_hash_size_for(std::uint64_t installed_bytes);

// Sets the entry count from the installed memory; when bit 1 of table_enable_flags is set,
// allocates and clears the table and sets the root key. A failed allocation clears
// table_enable_flags (both tables off for the think, which restores the flags after). A table
// already allocated is kept as it is.
void node_hash_alloc();
// Frees the table when it is allocated, whatever the flags say (so nothing leaks).
void node_hash_free();
void node_hash_clear();
bool node_hash_allocated();

// Stores the current position for the side. An entry of the same position made at the same
// ply or nearer the root survives. Nothing happens with the table off or absent.
void node_hash_store(int side, int value, int from, int to, int kind);
// The entry of the current position for the side with an identical hand, or nullptr.
const node_hash_entry* node_hash_probe(int side);

// The same over an explicit key and hand.
void node_hash_store_at(const zobrist_words& key, int side, const packed_hand& hand, int value,
                        int from, int to, int kind);
const node_hash_entry* node_hash_probe_at(const zobrist_words& key, int side,
                                          const packed_hand& hand);

// Asks the processor to start loading the home slot of the key for the side, so the miss
// overlaps the work before the probe. Reads and changes nothing.
inline void node_hash_prefetch(const zobrist_words& key, int side) {
    if (!node_hash) return;
    prefetch_line(&node_hash[table_home_slot(key.index, side, node_hash_entries - 1)]);
}

}  // namespace quendo
