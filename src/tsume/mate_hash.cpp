#include "tsume/mate_hash.h"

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

template <typename Visit>
mate_hash_entry* walk(std::uint32_t home, Visit visit) {
    return table_walk::walk(mate_hash, home, visit);
}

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

int mate_hash_alloc_for(const table_key& root) {
    if (!(table_enable_flags & 1)) return 0;
    mate_hash_free();
    const std::uint32_t n = clamp_table_entries(mate_hash_requested_entries);
    auto* block = static_cast<mate_hash_entry*>(tsume_table_alloc(sizeof(mate_hash_entry) * n));
    if (!block) {
        table_enable_flags &= ~1u;
        return -1;
    }
    mate_hash = block;
    mate_hash_entries = n;
    mate_hash_mask = n - 1;
    mate_hash_key0 = root;
    return 0;
}

void mate_hash_clear() {
    if (!mate_hash) return;
    for (std::uint32_t i = 0; i < mate_hash_entries; ++i) {
        mate_hash[i].result = 0;
        mate_hash[i].flags = 0;
        mate_hash[i].from = 0;
        mate_hash[i].to = 0;
    }
}

void mate_hash_free() {
    if (mate_hash) tsume_table_free(mate_hash);
    mate_hash = nullptr;
    mate_hash_entries = 0;
    mate_hash_mask = 0;
}

std::uint32_t mate_hash_slot_of(const table_key& key, bool sente) {
    return ((key.index & ~1u) | (sente ? 0u : 1u)) & mate_hash_mask;
}

const mate_hash_entry* mate_hash_probe_at(const table_key& key, bool attacker_sente, hand_word hand,
                                          int depth) {
    if (!mate_hash_on()) return nullptr;
    const mate_hash_entry* answer = nullptr;
    walk(mate_hash_slot_of(key, attacker_sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result > 0) {
            if (e->from != 0 && hand_covers(hand, e->hand)) answer = e;
            return true;
        }
        if (-e->result < depth || e->from != 0) return true;
        if (hand_covers(e->hand, hand)) {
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
    return table_walk::probe_defence(mate_hash, mate_hash_slot_of(key, defender_sente), key.stored,
                                     attacker_hand);
}

const mate_hash_entry* mate_hash_probe_exact_at(const table_key& key, bool sente) {
    if (!mate_hash_on()) return nullptr;
    const mate_hash_entry* answer = nullptr;
    walk(mate_hash_slot_of(key, sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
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
    walk(mate_hash_slot_of(key, sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result > 0 && e->from != 0 && hand_covers(hand, e->hand)) answer = e;
        return true;
    });
    return answer;
}

void mate_hash_store_at(const table_key& key, bool attacker_sente, hand_word hand, int r, int from,
                        int to_or_mark) {
    if (!mate_hash_on()) return;
    mate_hash_entry* target = table_walk::attack_store_target(
        mate_hash, mate_hash_slot_of(key, attacker_sente), key.stored, hand, r);
    if (target) write_entry(target, key.stored, hand, r, from, to_or_mark, 0);
}

void mate_hash_store_defence_at(const table_key& key, bool defender_sente, hand_word attacker_hand,
                                int r, int from, int to, int flags) {
    if (!mate_hash_on()) return;
    mate_hash_entry* target = table_walk::defence_store_target(
        mate_hash, mate_hash_slot_of(key, defender_sente), key.stored, attacker_hand, r);
    if (target) write_entry(target, key.stored, attacker_hand, r, from, to, flags);
}

}  // namespace quendo
