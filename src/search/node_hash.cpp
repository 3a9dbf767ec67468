/*
 * Keeps searched positions in one fixed array, reached by a short walk of slots from a home slot
 * that key and side select. A store takes the first slot that is empty or has the same key, and a
 * probe walks the same path, so both must use the same mask and step count. The plain store and
 * probe pass the current key and the side's packed hand to the explicit versions. With no table,
 * or with its flag off, stores do nothing and probes return null.
 */
#include "search/node_hash.h"

#include "platform/platform.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/table_slot.h"
#include "tsume/table_alloc.h"

namespace quendo {

node_hash_entry* node_hash = nullptr;
std::uint32_t node_hash_entries = node_hash_large;

namespace {

bool table_on() {
    return node_hash && (table_enable_flags & table_flag_node_hash) != 0;
}

std::uint32_t mask() {
    // Both table sizes are powers of two, so this sets every low bit: 0x20000 entries give
    // 0x1FFFF.
    return node_hash_entries - 1;
}

}  // namespace

std::uint32_t node_hash_size_for(std::uint64_t installed_bytes) {
    return installed_bytes > node_hash_memory_threshold ? node_hash_large : node_hash_small;
}

void node_hash_alloc() {
    // Leaving early also keeps node_hash_entries matched to the block already held; a larger count
    // would let the mask index past its end.
    if (node_hash) return;
    node_hash_entries = node_hash_size_for(platform::installed_memory());
    if ((table_enable_flags & table_flag_node_hash) == 0) return;
    node_hash = static_cast<node_hash_entry*>(
        tsume_table_alloc(sizeof(node_hash_entry) * node_hash_entries));
    if (!node_hash) {
        table_enable_flags = 0;
        return;
    }
    node_hash_clear();
    set_search_root_key();
}

void node_hash_free() {
    if (!node_hash) return;
    tsume_table_free(node_hash);
    node_hash = nullptr;
}

void node_hash_clear() {
    if (!node_hash) return;
    // Zeroing kind is enough, since stores and probes test it before trusting any other field.
    for (std::uint32_t i = 0; i < node_hash_entries; ++i) node_hash[i].kind = 0;
}

bool node_hash_allocated() {
    return node_hash != nullptr;
}

void node_hash_store_at(const zobrist_words& key, int side, const packed_hand& hand, int value,
                        int from, int to, int kind) {
    if (!table_on()) return;
    const std::uint32_t home = table_home_slot(key.index, side, mask());
    node_hash_entry* target = nullptr;
    const std::int64_t stop = walk_table_slots(home, node_hash_walk_steps, [&](std::uint32_t i) {
        node_hash_entry& e = node_hash[i];
        // The hand is not compared, so a key holds one entry along its walk, whichever hand it was
        // stored with.
        if (e.kind == 0 || e.key == key.stored) {
            target = &e;
            return true;
        }
        return false;
    });
    // With no slot free or matching, the walk's last slot is the only candidate, and the ply test
    // below may still refuse it: an entry from ply 4 yields to a store at ply 3, not at ply 4 or
    // 6.
    if (stop < 0) target = &node_hash[last_slot_of_walk(home, node_hash_walk_steps)];
    // An entry made at the same ply or nearer the root survives.
    if (target->kind != 0 && target->ply <= cur_ply) return;
    node_hash_entry& e = *target;
    e.key = key.stored;
    e.hand = hand;
    e.value = static_cast<std::int16_t>(value);
    e.ply = static_cast<std::uint16_t>(cur_ply);
    // Must be nonzero, or the slot would still read as empty.
    e.kind = static_cast<std::uint8_t>(kind);
    e.from = static_cast<std::uint8_t>(table_from_byte(from));
    e.to = static_cast<std::uint8_t>(to);
    e.spare = 0;
}

const node_hash_entry* node_hash_probe_at(const zobrist_words& key, int side,
                                          const packed_hand& hand) {
    if (!table_on()) return nullptr;
    const std::uint32_t home = table_home_slot(key.index, side, mask());
    const node_hash_entry* found = nullptr;
    walk_table_slots(home, node_hash_walk_steps, [&](std::uint32_t i) {
        const node_hash_entry& e = node_hash[i];
        // An empty slot ends the search, because a store would have filled it before going
        // further.
        if (e.kind == 0) return true;
        if (e.key != key.stored) return false;
        found = &e;
        return true;
    });
    // The pointer leads into the table itself, so a later store may overwrite what it shows.
    return found && found->hand == hand ? found : nullptr;
}

void node_hash_store(int side, int value, int from, int to, int kind) {
    if (!table_on()) return;
    node_hash_store_at(zobrist_key, side, pack_hand(side), value, from, to, kind);
}

const node_hash_entry* node_hash_probe(int side) {
    if (!table_on()) return nullptr;
    return node_hash_probe_at(zobrist_key, side, pack_hand(side));
}

}  // namespace quendo
