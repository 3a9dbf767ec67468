/*
 * Stores moves and mate distances per position in chains: a bucket array holds the first link of
 * each chain, and the nodes come one after another from a fixed pool. kai_hash_alloc_for has to
 * run first; without a pool the add functions return -1 and the lookups find nothing. Sharing a
 * bucket is settled by comparing the stored key, and hands are compared by cover rather than
 * equality. Deletion only marks a node, which stays linked so that the chain behind it remains
 * reachable.
 */
#include "tsume/kai_hash.h"

#include <cstring>

#include "position/types.h"
#include "tsume/table_alloc.h"

namespace quendo {

kai_node* kai_pool = nullptr;
std::uint32_t* kai_buckets = nullptr;
std::uint32_t kai_pool_size = 0;
std::uint32_t kai_pool_used = 0;
// Set when a node was refused for lack of room, and kept until kai_hash_clear.
bool kai_pool_overflow = false;
table_key kai_key0;
// Read by kai_hash_alloc_for, so a change takes effect at the next allocation.
std::uint32_t kai_requested_nodes = 0x80000;

namespace {

table_block kai_bucket_block;
table_block kai_pool_block;
// Whether a bucket was written since the buckets were last cleared.
bool kai_buckets_dirty = false;

// Links are one-based to leave 0 for the end of a chain: link 1 is kai_pool[0].
kai_node* node_at(std::uint32_t link) {
    return link ? &kai_pool[link - 1] : nullptr;
}

// A fresh node from the pool, or nullptr (overflow flag set) when it is used up.
kai_node* new_node(std::uint32_t* link_out) {
    if (kai_pool_used >= kai_pool_size) {
        kai_pool_overflow = true;
        return nullptr;
    }
    // After the increment kai_pool_used equals the node's index plus one, which is its link.
    kai_node* n = &kai_pool[kai_pool_used++];
    // Pool memory is reused without being wiped, so an old link here would lead into a stale
    // chain.
    n->next = 0;
    *link_out = kai_pool_used;
    return n;
}

void write(kai_node* n, const table_key& key, hand_word hand, int from, int to, int value) {
    n->key = key.stored;
    n->hand = hand;
    n->from = static_cast<std::uint8_t>(from);
    n->to = static_cast<std::uint8_t>(to);
    n->value = static_cast<std::int16_t>(value);
}

// Appends a node at the chain's end (tail = last node, or the bucket when empty).
kai_node* append(std::uint32_t bucket, kai_node* tail) {
    std::uint32_t link = 0;
    kai_node* n = new_node(&link);
    if (!n) return nullptr;
    if (tail)
        tail->next = link;
    else {
        kai_buckets[bucket] = link;
        // Later nodes of a chain hang on the tail and leave the bucket alone, so this is the one
        // place that makes a wipe necessary.
        kai_buckets_dirty = true;
    }
    return n;
}

bool live(const kai_node& n) {
    return n.from != kai_deleted;
}

}  // namespace

// Takes a signed 64-bit request so that negative or huge numbers are limited before narrowing: -1
// gives 0x1000.
std::uint32_t clamp_kai_nodes(std::int64_t requested) {
    constexpr std::int64_t lowest = 0x1000;
    constexpr std::int64_t highest = 0x4000000;
    return static_cast<std::uint32_t>(requested < lowest    ? lowest
                                      : requested > highest ? highest
                                                            : requested);
}

bool kai_hash_on() {
    return kai_pool != nullptr;
}

// Returns 0, or -1 when either block cannot be had; the table then stays off, because
// kai_hash_free has already nulled the pointers.
int kai_hash_alloc_for(const table_key& root) {
    kai_hash_free();
    const std::uint32_t n = clamp_kai_nodes(kai_requested_nodes);
    bool fresh = false;
    auto* buckets = static_cast<std::uint32_t*>(
        tsume_table_acquire(kai_bucket_block, sizeof(std::uint32_t) * kai_bucket_count, fresh));
    if (!buckets) return -1;
    // A fresh block counts as zeroed. A reused one keeps its flag, so kai_hash_clear below wipes
    // old links.
    if (fresh) kai_buckets_dirty = false;
    auto* pool =
        static_cast<kai_node*>(tsume_table_acquire(kai_pool_block, sizeof(kai_node) * n, fresh));
    if (!pool) return -1;
    kai_buckets = buckets;
    kai_pool = pool;
    kai_pool_size = n;
    kai_key0 = root;
    kai_hash_clear();
    return 0;
}

// Only the buckets need clearing: a node is written in full when the pool hands it out, and
// nodes beyond kai_pool_used are never read.
void kai_hash_clear() {
    if (!kai_pool) return;
    if (kai_buckets_dirty) std::memset(kai_buckets, 0, sizeof(std::uint32_t) * kai_bucket_count);
    kai_buckets_dirty = false;
    kai_pool_used = 0;
    kai_pool_overflow = false;
}

// The dirty flag is left as it is, since the buckets keep their contents until the next
// allocation.
void kai_hash_free() {
    // The memory stays with the table for the next solve.
    kai_pool = nullptr;
    kai_buckets = nullptr;
    kai_pool_size = 0;
    kai_pool_used = 0;
}

// The side replaces the lowest index bit: index 7 becomes 6 for sente and stays 7 for the other
// side, so their chains are separate. The mask needs kai_bucket_count to be a power of two.
std::uint32_t kai_bucket_of(const table_key& key, bool for_sente) {
    return ((key.index & ~1u) | (for_sente ? 0u : 1u)) & (kai_bucket_count - 1);
}

// Looks for a record of the position whose hand covers the new one. A new mate that is no longer
// than the stored one replaces it, as it needs no more in hand: distance 3 with one pawn
// overwrites distance 5 with two. If nothing can be replaced, a node is appended.
int kai_hash_add_mate_at(const table_key& key, bool for_sente, hand_word hand, int from, int to,
                         int distance, bool excluding) {
    if (!kai_pool) return -1;
    const std::uint32_t b = kai_bucket_of(key, for_sente);
    kai_node* tail = nullptr;
    for (kai_node* n = node_at(kai_buckets[b]); n; n = node_at(n->next)) {
        tail = n;
        if (n->key != key.stored || !hand_covers(n->hand, hand)) continue;
        // The promoting form of the same move at the same distance stays: the lookup
        // prefers it.
        if (n->from == from && target_of(n->to) == target_of(to) && promotes(n->to) &&
            !promotes(to) && n->value == distance)
            continue;
        // A longer distance overwrites only the record of the identical move; records of other
        // moves keep their shorter mate.
        if (distance > n->value) {
            if (n->from == from && n->to == to) {
                write(n, key, hand, from, to, distance);
                return 0;
            }
            continue;
        }
        // With excluding set, a shorter or equal mate leaves the stored record standing and goes
        // into a node of its own.
        if (excluding) continue;
        write(n, key, hand, from, to, distance);
        return 0;
    }
    kai_node* n = append(b, tail);
    if (!n) return -1;
    write(n, key, hand, from, to, distance);
    return 0;
}

int kai_hash_add_move_at(const table_key& key, bool for_sente, hand_word hand, int from, int to,
                         bool interposition) {
    if (!kai_pool) return -1;
    const std::uint32_t b = kai_bucket_of(key, for_sente);
    kai_node* tail = nullptr;
    for (kai_node* n = node_at(kai_buckets[b]); n; n = node_at(n->next)) {
        tail = n;
        // Tested before the key, so a deleted node left by another position in this chain is
        // reused too.
        if (n->from == kai_deleted) {
            write(n, key, hand, from, to, 0);
            return 0;
        }
        if (n->key != key.stored) continue;
        // King moves, captures and the mated marker do not depend on the hand: one record
        // of the position is enough for them.
        if (!interposition) return 0;
        if (hand_covers(n->hand, hand) && n->from == from && n->to == to) return 0;
    }
    kai_node* n = append(b, tail);
    if (!n) return -1;
    write(n, key, hand, from, to, 0);
    return 0;
}

// Accepts records whose hand is covered by the given one, takes the smallest value and, among
// equals, prefers a promoting move over a plain one. The result points into the pool, so a later
// write to that node shows through it.
const kai_node* kai_hash_lookup_at(const table_key& key, bool for_sente, hand_word hand,
                                   const kai_move_filter& skip) {
    if (!kai_pool) return nullptr;
    const kai_node* best = nullptr;
    for (const kai_node* n = node_at(kai_buckets[kai_bucket_of(key, for_sente)]); n;
         n = node_at(n->next)) {
        if (n->key != key.stored || !live(*n) || !hand_covers(hand, n->hand)) continue;
        if (skip && skip(*n)) continue;
        if (!best || n->value < best->value ||
            (n->value == best->value && !promotes(best->to) && promotes(n->to)))
            best = n;
    }
    return best;
}

// Returns the first match in chain order, not the shortest mate.
const kai_node* kai_hash_lookup_replayed_at(const table_key& key, bool for_sente, hand_word hand) {
    if (!kai_pool) return nullptr;
    for (const kai_node* n = node_at(kai_buckets[kai_bucket_of(key, for_sente)]); n;
         n = node_at(n->next))
        if (n->key == key.stored && live(*n) && hand_covers(hand, n->hand)) return n;
    return nullptr;
}

// Passes deleted nodes too, so visitors have to test for them. A visitor returns false to stop.
void kai_hash_for_each_at(const table_key& key, bool for_sente,
                          const std::function<bool(kai_node&)>& visit) {
    if (!kai_pool) return;
    for (kai_node* n = node_at(kai_buckets[kai_bucket_of(key, for_sente)]); n; n = node_at(n->next))
        if (n->key == key.stored && !visit(*n)) return;
}

namespace {
template <typename Match>
bool find_before_marker(const table_key& key, bool for_sente, hand_word hand, Match match) {
    bool found = false;
    kai_hash_for_each_at(key, for_sente, [&](kai_node& n) {
        // The mated marker ends the search, so records of this position behind it in the chain are
        // not seen.
        if (n.from == kai_mated_marker) return false;
        if (live(n) && hand_covers(hand, n.hand) && match(n)) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}
}  // namespace

bool kai_hash_has_drop_to_at(const table_key& key, bool for_sente, hand_word hand, int to) {
    return find_before_marker(key, for_sente, hand, [&](const kai_node& n) {
        // In the table a drop has a from between 1 and 10; to must match exactly.
        return n.from >= 1 && n.from <= 10 && n.to == to;
    });
}

bool kai_hash_has_move_at(const table_key& key, bool for_sente, hand_word hand, int from, int to) {
    return find_before_marker(key, for_sente, hand,
                              [&](const kai_node& n) { return n.from == from && n.to == to; });
}

bool kai_hash_has_marker9_to_at(const table_key& key, bool for_sente, hand_word hand, int to) {
    return find_before_marker(key, for_sente, hand, [&](const kai_node& n) {
        return n.from == kai_marker9 && n.to == to;
    });
}

int kai_hash_delete_at(const table_key& key, bool for_sente, hand_word hand, int from, int to) {
    int result = -1;
    kai_hash_for_each_at(key, for_sente, [&](kai_node& n) {
        // The cover test runs the other way from the lookups: the stored hand has to cover the
        // given one. The first match alone is marked, and -1 reports that there was none.
        if (live(n) && hand_covers(n.hand, hand) && n.from == from && n.to == to) {
            n.from = kai_deleted;
            result = 0;
            return false;
        }
        return true;
    });
    return result;
}

}  // namespace quendo
