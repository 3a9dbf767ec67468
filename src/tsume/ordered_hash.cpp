#include "tsume/ordered_hash.h"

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

std::uint32_t slot_of(const table_key& key, bool sente) {
    return ((key.index & ~1u) | (sente ? 0u : 1u)) & ordered_hash_mask;
}

template <typename Visit>
void walk(std::uint32_t home, Visit visit) {
    table_walk::walk(tsume_ordered_hash, home, visit);
}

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
    auto* block =
        static_cast<ordered_hash_entry*>(tsume_table_alloc(sizeof(ordered_hash_entry) * n));
    if (!block) {
        table_enable_flags &= ~1u;
        return -1;
    }
    tsume_ordered_hash = block;
    ordered_entries = n;
    ordered_hash_mask = n - 1;
    ordered_hash_clear();
    ordered_hash_key0 = tsume_current_key();
    return 0;
}

void ordered_hash_clear() {
    for (std::uint32_t i = 0; tsume_ordered_hash && i < ordered_entries; ++i) {
        tsume_ordered_hash[i].result = 0;
        tsume_ordered_hash[i].path = 0;
        tsume_ordered_hash[i].from = 0;
        tsume_ordered_hash[i].to = 0;
    }
}

void ordered_hash_free() {
    if (tsume_ordered_hash) tsume_table_free(tsume_ordered_hash);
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
        if (e->result > 0) {
            if (e->from != 0 && hand_covers(hand, e->hand)) answer = e;
            return true;
        }
        if (e->from != 0) return true;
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
    return table_walk::probe_defence(tsume_ordered_hash, slot_of(key, defender != 0), key.stored,
                                     tsume_hand_of(opponent_of(defender)));
}

void ordered_store_or(int attacker, int r, int from, int to, int p, int q) {
    if (!ordered_hash_on()) return;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(attacker);
    ordered_hash_entry* target = table_walk::attack_store_target(
        tsume_ordered_hash, slot_of(key, attacker != 0), key.stored, hand, r);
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
