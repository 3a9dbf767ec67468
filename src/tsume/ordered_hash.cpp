/*
 * Finds and keeps search results by position key and attacker's hand in one array of slots. A
 * probe or store takes the current key, picks a home slot that also depends on the side to move,
 * and walks on from there; stores leave the choice of slot to the table_walk helpers. The span of
 * the walk is noted as touched, so a clear wipes just those parts. Allocation has to come first:
 * before it, and after a free, probes answer nullptr and stores do nothing.
 */
#include "tsume/ordered_hash.h"

#include <cstring>

#include "position/types.h"
#include "tsume/mate_hash.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/table_walk.h"

namespace quendo {

ordered_hash_entry* tsume_ordered_hash = nullptr;
std::uint32_t ordered_hash_mask = 0;
table_key ordered_hash_key0;

namespace {

std::uint32_t ordered_entries = 0;
table_block ordered_block;
touched_chunks ordered_touched;

// The home slot of a walk that is about to start, its span noted for the next clear.
std::uint32_t slot_of(const table_key& key, bool sente) {
    // The lowest bit of the index is replaced by the side: index 13 gives slot 12 for sente and 13
    // otherwise, before the mask. The mask is the entry count less one, so the count must be a
    // power of two.
    const std::uint32_t home = ((key.index & ~1u) | (sente ? 0u : 1u)) & ordered_hash_mask;
    // Noted before the walk because a store may write anywhere in it; an entry outside the noted
    // spans would survive the clear into the next solve.
    ordered_touched.touch(table_walk::last_of_walk(home), home);
    return home;
}

template <typename Visit>
void walk(std::uint32_t home, Visit visit) {
    table_walk::walk(tsume_ordered_hash, home, visit);
}

// Saturates, since a plain cast would turn 256 into 0, the p of a proven mate.
std::uint8_t count_byte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void write_entry(ordered_hash_entry* e, std::uint32_t key, hand_word hand, int r, int from, int to,
                 int path, int p, int q) {
    e->key = key;
    e->hand = hand;
    e->result = static_cast<std::int16_t>(r);
    e->path = static_cast<std::uint8_t>(path);
    e->from = static_cast<std::uint8_t>(from);
    e->to = static_cast<std::uint8_t>(to);
    e->p = count_byte(p);
    e->q = count_byte(q);
}

}  // namespace

bool ordered_hash_on() {
    return (table_enable_flags & 1) && tsume_ordered_hash != nullptr;
}

int ordered_hash_alloc() {
    if (!(table_enable_flags & 1)) return 0;
    ordered_hash_free();
    const std::uint32_t n = clamp_table_entries(mate_hash_requested_entries);
    bool fresh = false;
    auto* block = static_cast<ordered_hash_entry*>(
        tsume_table_acquire(ordered_block, sizeof(ordered_hash_entry) * n, fresh));
    if (!block) {
        table_enable_flags &= ~1u;
        return -1;
    }
    tsume_ordered_hash = block;
    ordered_entries = n;
    ordered_hash_mask = n - 1;
    // Fresh memory is all free entries; kept memory is cleared where the last solve walked.
    if (fresh)
        ordered_touched.reset(n);
    else
        ordered_hash_clear();
    ordered_hash_key0 = tsume_current_key();
    return 0;
}

void ordered_hash_clear() {
    if (!tsume_ordered_hash) return;
    ordered_touched.clear([](std::uint32_t first, std::uint32_t count) {
        // Zero bytes make result 0, the free mark that ends a walk.
        std::memset(static_cast<void*>(tsume_ordered_hash + first), 0,
                    sizeof(ordered_hash_entry) * count);
    });
}

void ordered_hash_free() {
    // The memory stays with the table for the next solve.
    tsume_ordered_hash = nullptr;
    ordered_entries = 0;
    ordered_hash_mask = 0;
}

const ordered_hash_entry* ordered_probe_or(int attacker) {
    if (!ordered_hash_on()) return nullptr;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(attacker);
    const ordered_hash_entry* answer = nullptr;
    walk(slot_of(key, attacker != 0), [&](ordered_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        // A mate holds for a hand with at least the stored pieces: one stored with one pawn
        // answers for two.
        if (e->result > 0) {
            if (e->from != 0 && hand_covers(hand, e->hand)) answer = e;
            return true;
        }
        if (e->from != 0) return true;
        // A failure works the other way: one stored with two pawns in hand answers for one.
        if (hand_covers(e->hand, hand)) {
            answer = e;
            return true;
        }
        return false;
    });
    return answer;
}

const ordered_hash_entry* ordered_probe_and(int defender) {
    if (!ordered_hash_on()) return nullptr;
    const table_key key = tsume_current_key();
    // The slot follows the defender's side, but the hand compared is the attacker's.
    return table_walk::probe_defence(tsume_ordered_hash, slot_of(key, defender != 0), key.stored,
                                     tsume_hand_of(opponent_of(defender)));
}

void ordered_store_or(int attacker, int r, int from, int to, int p, int q) {
    if (!ordered_hash_on()) return;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(attacker);
    ordered_hash_entry* target = table_walk::attack_store_target(
        tsume_ordered_hash, slot_of(key, attacker != 0), key.stored, hand, r);
    // The path byte stays 0 here; an attacker's failure carries its path dependence in the to
    // byte.
    if (target) write_entry(target, key.stored, hand, r, table_from_of(from), to, 0, p, q);
}

void ordered_store_and(int defender, int r, int from, int to, int path, int p, int q) {
    if (!ordered_hash_on()) return;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(opponent_of(defender));
    ordered_hash_entry* target = table_walk::defence_store_target(
        tsume_ordered_hash, slot_of(key, defender != 0), key.stored, hand, r);
    if (target)
        write_entry(target, key.stored, hand, r, from ? table_from_of(from) : 0, to, path, p, q);
}

}  // namespace quendo
