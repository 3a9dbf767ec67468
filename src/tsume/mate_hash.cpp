#include "tsume/mate_hash.h"

#include "tsume/table_alloc.h"
#include "tsume/tsume_state.h"

namespace quendo {

std::uint8_t table_enable_flags = 3;
mate_hash_entry* mate_hash = nullptr;
std::uint32_t mate_hash_mask = 0;
std::uint32_t mate_hash_entries = 0;
table_key mate_hash_key0;
std::uint32_t mate_hash_requested_entries = 0x40000;

namespace {

// The probe walk: the home entry and at most eight more, two entries apart (so the side
// bit of the index stays), ending after the first or second entry of the array.
template <typename Visit>
mate_hash_entry* walk(std::uint32_t home, Visit visit) {
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        mate_hash_entry* e = &mate_hash[i];
        if (visit(e)) return e;
        if (step == 8 || i < 2) return nullptr;
        i -= 2;
    }
}

// The entry at which a walk that met only used entries of other positions ends.
std::uint32_t last_of_walk(std::uint32_t home) {
    std::uint32_t i = home;
    for (int step = 0; step < 8 && i >= 2; ++step) i -= 2;
    return i;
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
    const mate_hash_entry* answer = nullptr;
    walk(mate_hash_slot_of(key, defender_sente), [&](mate_hash_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result < 0) {
            if (e->from == 0) return true;
            if (hand_covers(e->hand, attacker_hand)) {
                answer = e;
                return true;
            }
            return false;
        }
        if (e->from != 0) return true;
        if (hand_covers(attacker_hand, e->hand)) {
            answer = e;
            return true;
        }
        return false;
    });
    return answer;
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
    mate_hash_entry* target = nullptr;
    bool decided = false;
    walk(mate_hash_slot_of(key, attacker_sente), [&](mate_hash_entry* e) {
        if (e->result == 0) {
            target = e;
            decided = true;
            return true;
        }
        if (e->key != key.stored) return false;
        const int s = e->result;
        if (r >= 0) {
            // A longer stored mate is kept; a mate replaces what a weaker hand proved.
            if (r >= s && hand_covers(e->hand, hand)) target = e;
            decided = true;
            return true;
        }
        if (r <= s) {
            target = e;
            decided = true;
            return true;
        }
        if (hand_covers(e->hand, hand)) {
            decided = true;  // the stored failure already covers this one
            return true;
        }
        return false;
    });
    if (!decided) {
        // The walk ended on used entries: the last one gives way to a longer mate or a
        // deeper failure, and to a failure over a mate, never a mate over a failure.
        mate_hash_entry* e = &mate_hash[last_of_walk(mate_hash_slot_of(key, attacker_sente))];
        const int s = e->result;
        if ((s >= 0 && (r <= 0 || r > s)) || (s < 0 && r <= 0 && r < s)) target = e;
    }
    if (target) write_entry(target, key.stored, hand, r, from, to_or_mark, 0);
}

void mate_hash_store_defence_at(const table_key& key, bool defender_sente, hand_word attacker_hand,
                                int r, int from, int to, int flags) {
    if (!mate_hash_on()) return;
    mate_hash_entry* target = nullptr;
    bool decided = false;
    walk(mate_hash_slot_of(key, defender_sente), [&](mate_hash_entry* e) {
        if (e->result == 0) {
            target = e;
            decided = true;
            return true;
        }
        if (e->key != key.stored) return false;
        const int s = e->result;
        if (r >= 0 || r < s || hand_covers(e->hand, attacker_hand)) {
            target = e;
            decided = true;
            return true;
        }
        return false;
    });
    if (!decided) {
        mate_hash_entry* e = &mate_hash[last_of_walk(mate_hash_slot_of(key, defender_sente))];
        const int s = e->result;
        const int as = s < 0 ? -s : s;
        const int ar = r < 0 ? -r : r;
        if (s < 0 && as <= ar && (r > 0 || r < s)) target = e;
    }
    if (target) write_entry(target, key.stored, attacker_hand, r, from, to, flags);
}

}  // namespace quendo
