/*
 * Keeps a hash table of mate and no-mate results, keyed by board key, side and the attacker's
 * hand. Allocation hands the table a block and a root key, and probes and stores then walk slots
 * from a home computed from the key. A result of 0 marks a free slot, a positive one a mate and a
 * negative one a no-mate searched to that depth. Probes and stores alike note the slots they may
 * visit, so that a later clear wipes just those spans. With the table off or unallocated, probes
 * return nullptr and stores do nothing.
 */
#include "tsume/mate_hash.h"

#include <cstring>

#include "tsume/table_alloc.h"
#include "tsume/table_walk.h"
#include "tsume/tsume_state.h"

namespace quendo {

std::uint8_t table_enable_flags = 3;
mate_hash_entry* mate_hash = nullptr;
std::uint32_t mate_hash_mask = 0;
std::uint32_t mate_hash_entries = 0;
table_key mate_hash_key0;
std::uint32_t mate_hash_requested_entries = 0x40000;

namespace {

// Holds the memory across mate_hash_free, while mate_hash is only the view in use.
table_block mate_block;
touched_chunks mate_touched;

// The home slot of a walk that is about to start, its span noted for the next clear.
std::uint32_t walk_home(const table_key& key, bool sente) {
    const std::uint32_t home = mate_hash_slot_of(key, sente);
    mate_touched.touch(table_walk::last_of_walk(home), home);
    return home;
}

template <typename Visit>
mate_hash_entry* walk(std::uint32_t home, Visit visit) {
    return table_walk::walk(mate_hash, home, visit);
}

// r must not be 0 here, since the probes would take the entry for a free slot and end their walk
// on it.
void write_entry(mate_hash_entry* e, std::uint32_t key, hand_word hand, int r, int from, int to,
                 int flags) {
    e->key = key;
    e->hand = hand;
    e->result = static_cast<std::int16_t>(r);
    e->flags = static_cast<std::uint8_t>(flags);
    e->from = static_cast<std::uint8_t>(from);
    e->to = static_cast<std::uint8_t>(to);
}

}  // namespace

bool mate_hash_on() {
    return (table_enable_flags & 1) && mate_hash != nullptr;
}

// Returns 0 without allocating when bit 0 of the flags is clear. A failed allocation clears that
// bit itself, so later calls also return 0 until it is set again.
int mate_hash_alloc_for(const table_key& root) {
    if (!(table_enable_flags & 1)) return 0;
    mate_hash_free();
    const std::uint32_t n = clamp_table_entries(mate_hash_requested_entries);
    bool fresh = false;
    auto* block = static_cast<mate_hash_entry*>(
        tsume_table_acquire(mate_block, sizeof(mate_hash_entry) * n, fresh));
    if (!block) {
        table_enable_flags &= ~1u;
        return -1;
    }
    mate_hash = block;
    mate_hash_entries = n;
    // Works as a slot mask only for a power of two: 0x40000 entries give 0x3FFFF.
    mate_hash_mask = n - 1;
    mate_hash_key0 = root;
    // Fresh memory is all free entries; kept memory is cleared where the last solve walked.
    if (fresh)
        mate_touched.reset(n);
    else
        mate_hash_clear();
    return 0;
}

void mate_hash_clear() {
    if (!mate_hash) return;
    mate_touched.clear([](std::uint32_t first, std::uint32_t count) {
        std::memset(static_cast<void*>(mate_hash + first), 0, sizeof(mate_hash_entry) * count);
    });
}

// The touched spans are left as they are, because the next allocation may get the same block back
// and clears it by them.
void mate_hash_free() {
    // The memory stays with the table for the next solve.
    mate_hash = nullptr;
    mate_hash_entries = 0;
    mate_hash_mask = 0;
}

// The low bit carries the side, so both sides of one board key never share a home: index 0x1235
// gives 0x1234 for sente and 0x1235 for gote, before masking.
std::uint32_t mate_hash_slot_of(const table_key& key, bool sente) {
    return ((key.index & ~1u) | (sente ? 0u : 1u)) & mate_hash_mask;
}

const mate_hash_entry* mate_hash_probe_at(const table_key& key, bool attacker_sente, hand_word hand,
                                          int depth) {
    if (!mate_hash_on()) return nullptr;
    const mate_hash_entry* answer = nullptr;
    walk(walk_home(key, attacker_sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result > 0) {
            // A mate holds with the stored hand or more. The first mate under this key ends the
            // walk even when its hand does not fit.
            if (e->from != 0 && hand_covers(hand, e->hand)) answer = e;
            return true;
        }
        // With depth 5, a stored -3 is too shallow and ends the walk without an answer, while -7
        // goes on to the hand test.
        if (-e->result < depth || e->from != 0) return true;
        // The cover test runs the other way for a no-mate: failing with more in hand means failing
        // with less.
        if (hand_covers(e->hand, hand)) {
            // For a no-mate, bit 0 of the destination field marks path dependence, and the count
            // lets a caller notice that its result rests on one.
            if (e->to & 1) ++tsume_path_dep;
            answer = e;
            return true;
        }
        return false;
    });
    return answer;
}

const mate_hash_entry* mate_hash_probe_defence_at(const table_key& key, bool defender_sente,
                                                  hand_word attacker_hand) {
    if (!mate_hash_on()) return nullptr;
    return table_walk::probe_defence(mate_hash, walk_home(key, defender_sente), key.stored,
                                     attacker_hand);
}

const mate_hash_entry* mate_hash_probe_exact_at(const table_key& key, bool sente) {
    if (!mate_hash_on()) return nullptr;
    const mate_hash_entry* answer = nullptr;
    walk(walk_home(key, sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        // No hand is compared here. Entries of the right key that fail this test are passed over
        // and the walk goes on.
        if ((e->result > 0 && e->from != 0) || (e->result < 0 && e->from == 0)) {
            answer = e;
            return true;
        }
        return false;
    });
    return answer;
}

const mate_hash_entry* mate_hash_probe_replayed_at(const table_key& key, bool sente,
                                                   hand_word hand) {
    if (!mate_hash_on()) return nullptr;
    const mate_hash_entry* answer = nullptr;
    walk(walk_home(key, sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result > 0 && e->from != 0 && hand_covers(hand, e->hand)) answer = e;
        // The first entry with the key decides, whether or not it qualified.
        return true;
    });
    return answer;
}

void mate_hash_store_at(const table_key& key, bool attacker_sente, hand_word hand, int r, int from,
                        int to_or_mark) {
    if (!mate_hash_on()) return;
    mate_hash_entry* target = table_walk::attack_store_target(
        mate_hash, walk_home(key, attacker_sente), key.stored, hand, r);
    // A null target means the walk found no slot to write, and the result is dropped.
    if (target) write_entry(target, key.stored, hand, r, from, to_or_mark, 0);
}

void mate_hash_store_defence_at(const table_key& key, bool defender_sente, hand_word attacker_hand,
                                int r, int from, int to, int flags) {
    if (!mate_hash_on()) return;
    mate_hash_entry* target = table_walk::defence_store_target(
        mate_hash, walk_home(key, defender_sente), key.stored, attacker_hand, r);
    if (target) write_entry(target, key.stored, attacker_hand, r, from, to, flags);
}

}  // namespace quendo
