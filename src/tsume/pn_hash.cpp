#include "tsume/pn_hash.h"

#include <algorithm>
#include <array>
#include <vector>

#include "position/types.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

pn_hash_entry* pn_hash = nullptr;
std::uint32_t pn_hash_count = 0;
std::uint32_t pn_hash_free_entries = 0;
std::uint32_t pn_hash_requested_entries = 0x40000;
int pn_progress_limit = 4000;

namespace {

constexpr int walk_steps = 100;
// Garbage collection frees entries of pn 2 up to this.
constexpr int max_collected_pn = 1025;
constexpr pn_hash_entry empty_entry{0, 0, 0, pn_empty, 0, 0, 0};

// Filled with empty entries when fresh: huge pages from the start.
table_block pn_block{.filled_when_fresh = true};
touched_chunks pn_touched;

bool collectable(int pn) {
    return pn >= 2 && pn <= max_collected_pn;
}

// The slots that may hold an entry the garbage collection frees, known after a collection:
// those it left (when few) and those written since. A table that stays short of free
// entries collects at every store into a free slot; with the slots known, such a collection
// reads them instead of the whole table. Entries written into the table directly (tests)
// are seen only by a collection that reads the whole table, as after a clear.
struct collectable_slots {
    bool known = false;
    std::vector<std::uint32_t> slots;

    std::size_t limit() const { return pn_hash_count / 8; }
    void forget() {
        known = false;
        slots.clear();
    }
    void written(std::uint32_t i, int pn) {
        if (!known || !collectable(pn)) return;
        if (slots.size() >= limit())
            forget();
        else
            slots.push_back(i);
    }
};
collectable_slots pn_collectable;

// The home slot of a walk that is about to start, its span noted for the next clear.
std::uint32_t home_of(const table_key& key, int side) {
    const std::uint32_t parity = side == sente ? 0u : 1u;
    const std::uint32_t home = ((key.index & ~1u) | parity) & (pn_hash_count - 1);
    const std::uint32_t span = 2 * walk_steps;
    pn_touched.touch(home > span ? home - span : 0, home);
    return home;
}

void fill_empty(std::uint32_t first, std::uint32_t count) {
    std::fill_n(pn_hash + first, count, empty_entry);
}

// Visits the home slot and then every second slot below it, at most walk_steps more, ending
// after slot 0 or 1; returns the slot the visitor chose, or the last slot examined with
// `ended` set.
template <typename Visit>
std::uint32_t walk(std::uint32_t home, Visit visit, bool& ended) {
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        if (visit(pn_hash[i])) {
            ended = false;
            return i;
        }
        if (step == walk_steps || i < 2) {
            ended = true;
            return i;
        }
        i -= 2;
    }
}

bool unused(const pn_hash_entry& e) {
    return e.pn == pn_empty || e.pn == pn_freed;
}

bool applies(const pn_hash_entry& e, hand_word hand) {
    return e.pn == pn_proven ? hand_covers(hand, e.hand) : hand_covers(e.hand, hand);
}

const pn_hash_entry* probe(const table_key& key, int side, hand_word hand, int& path_dep) {
    if (!pn_hash) return nullptr;
    const pn_hash_entry* found = nullptr;
    bool ended = false;
    walk(
        home_of(key, side),
        [&](const pn_hash_entry& e) {
            if (e.pn == pn_empty) return true;
            if (e.pn == pn_freed || e.key != key.stored || !applies(e, hand)) return false;
            found = &e;
            return true;
        },
        ended);
    if (found && found->pn != pn_proven && (found->flags & pn_flag_path)) ++path_dep;
    return found;
}

// Writes the entry into slot i; taking an unused slot may first collect garbage.
void write(std::uint32_t i, const table_key& key, hand_word hand, int pn, int dn, int from, int to,
           int flags, bool cap_dn) {
    if (unused(pn_hash[i])) {
        if (pn_hash_free_entries > 0) --pn_hash_free_entries;
        if (pn_hash_free_entries <= pn_hash_count * 15 / 100) pn_hash_collect();
    }
    // A disproof stays a disproof; only proof numbers in between are capped by the limit.
    // A disproof (dn 0) stays a disproof; any other proof number is capped below it and by
    // the progress limit, so that a large sum never reads as "disproven".
    if (pn >= pn_disproven && dn == 0)
        pn = pn_disproven;
    else if (pn > 0)
        pn = std::min({pn, pn_disproven - 1, std::max(1, pn_progress_limit)});
    if (cap_dn) dn = std::min(dn, pn_infinite_dn);
    pn_collectable.written(i, pn);
    pn_hash_entry& e = pn_hash[i];
    e.key = key.stored;
    e.hand = hand;
    e.flags = static_cast<std::uint16_t>(flags);
    e.pn = static_cast<std::int16_t>(pn);
    e.dn = static_cast<std::int16_t>(std::clamp(dn, 0, pn_infinite_dn));
    e.from = static_cast<std::uint8_t>(from);
    e.to = static_cast<std::uint8_t>(to);
}

}  // namespace

int pn_hash_alloc() {
    pn_hash_free();
    const std::uint32_t n = clamp_table_entries(pn_hash_requested_entries);
    bool fresh = false;
    pn_hash = static_cast<pn_hash_entry*>(
        tsume_table_acquire(pn_block, sizeof(pn_hash_entry) * n, fresh));
    if (!pn_hash) return -1;
    pn_hash_count = n;
    // Zeroed memory is not empty entries (pn 0 is a proof): new memory is filled once, kept
    // memory where the last solve walked.
    if (fresh) {
        pn_touched.reset(n);
        fill_empty(0, n);
    }
    pn_hash_clear();
    return 0;
}

void pn_hash_clear() {
    if (!pn_hash) return;
    pn_collectable.forget();
    pn_touched.clear(fill_empty);
    pn_hash_free_entries = pn_hash_count;
}

void pn_hash_free() {
    // The memory stays with the table for the next solve.
    pn_hash = nullptr;
    pn_hash_count = 0;
    pn_hash_free_entries = 0;
}

std::uint32_t pn_hash_free_count() {
    return pn_hash_free_entries;
}

std::uint64_t pn_hash_collections = 0;

void pn_hash_collect() {
    // The pass looks at every entry, so the next clear does too.
    pn_touched.touch_all();
    const std::uint32_t target = pn_hash_count * 3 / 10;
    if (pn_hash_free_entries >= target) return;
    ++pn_hash_collections;
    // Entries of pn 2 go first, then pn 3, and so on up to pn 1025; of the last pn freed,
    // those of the lowest slots. A count of the entries per pn finds where that ends, so the
    // entries are read twice instead of once per pn (a table full of proofs, disproofs and
    // pn 1 was read a thousand times per store), and only the slots that may hold such
    // entries when they are known.
    std::vector<std::uint32_t>& slots = pn_collectable.slots;
    const bool known = pn_collectable.known;
    if (known) {
        std::sort(slots.begin(), slots.end());
        slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    }
    const std::uint32_t span = known ? static_cast<std::uint32_t>(slots.size()) : pn_hash_count;
    const auto slot_at = [&](std::uint32_t k) { return known ? slots[k] : k; };
    std::array<std::uint32_t, max_collected_pn + 1> count{};
    for (std::uint32_t k = 0; k < span; ++k) {
        const int pn = pn_hash[slot_at(k)].pn;
        if (collectable(pn)) ++count[pn];
    }
    std::uint32_t wanted = target - pn_hash_free_entries;
    int last = max_collected_pn;  // the largest pn freed
    std::uint32_t of_last = count[last];
    for (int k = 2; k <= max_collected_pn; ++k) {
        if (count[k] >= wanted) {
            last = k;
            of_last = wanted;
            break;
        }
        wanted -= count[k];
    }
    // Freed in slot order; the entries left, when few, are the slots to read next time.
    std::size_t remaining = count[last] - of_last;
    for (int k = last + 1; k <= max_collected_pn; ++k) remaining += count[k];
    const bool left_known = remaining <= pn_collectable.limit();
    std::vector<std::uint32_t> left;
    if (left_known) left.reserve(remaining);
    for (std::uint32_t k = 0; k < span; ++k) {
        const std::uint32_t i = slot_at(k);
        const int pn = pn_hash[i].pn;
        if (!collectable(pn)) continue;
        if (pn < last || (pn == last && of_last > 0)) {
            if (pn == last) --of_last;
            pn_hash[i].pn = pn_freed;
            ++pn_hash_free_entries;
        } else if (left_known) {
            left.push_back(i);
        }
    }
    if (left_known) {
        pn_collectable.slots = std::move(left);
        pn_collectable.known = true;
    } else {
        pn_collectable.forget();
    }
}

const pn_hash_entry* pn_hash_probe_at(const table_key& key, int side, hand_word hand,
                                      int& path_dep) {
    return probe(key, side, hand, path_dep);
}

const pn_hash_entry* pn_hash_probe_defence_at(const table_key& key, int side, hand_word hand,
                                              int& path_dep) {
    return probe(key, side, hand, path_dep);
}

void pn_hash_store_at(const table_key& key, int side, hand_word hand, int pn, int dn, int from,
                      int to, int flags) {
    if (!pn_hash) return;
    bool skip = false;
    bool ended = false;
    const std::uint32_t i = walk(
        home_of(key, side),
        [&](const pn_hash_entry& e) {
            if (unused(e)) return true;
            if (e.key != key.stored) return false;
            const bool covers = hand_covers(e.hand, hand);
            if (pn == pn_proven) {
                // A proof replaces an entry found with at least this hand (or any proof when
                // this one is a mate in one); otherwise the stored entry is kept.
                if ((e.pn == pn_proven && (flags & pn_flag_distance) == 1) || covers) return true;
                skip = true;
                return true;
            }
            if (e.pn == pn_proven || e.pn < pn) return true;
            if (covers) {
                skip = true;
                return true;
            }
            return false;
        },
        ended);
    if (skip) return;
    if (ended) {
        const int old = pn_hash[i].pn;
        if (!(old >= 1 && old <= pn - 1)) return;
    }
    write(i, key, hand, pn, dn, from, to, flags, false);
}

void pn_hash_store_defence_at(const table_key& key, int side, hand_word hand, int pn, int dn,
                              int from, int to, int flags) {
    if (!pn_hash) return;
    bool skip = false;
    bool ended = false;
    std::int64_t best = -1;  // the slot of smallest pn above 0 met on the walk
    const std::uint32_t i = walk(
        home_of(key, side),
        [&](const pn_hash_entry& e) {
            if (unused(e)) return true;
            if (e.pn > 0 && (best < 0 || e.pn < pn_hash[best].pn)) best = &e - pn_hash;
            if (e.key != key.stored) return false;
            if (pn > 0) {
                if (e.pn < pn || ((flags & pn_flag_max2) && !(e.flags & pn_flag_max2))) return true;
                if (hand_covers(e.hand, hand)) {
                    skip = true;
                    return true;
                }
                return false;
            }
            return (flags & pn_flag_distance) == 1 || e.pn != pn_proven ||
                   hand_covers(e.hand, hand);
        },
        ended);
    if (skip) return;
    if (!ended) {
        write(i, key, hand, pn, dn, from, to, flags, true);
        return;
    }
    if (best < 0 || (pn > 0 && pn_hash[best].pn > pn)) return;
    write(static_cast<std::uint32_t>(best), key, hand, pn, dn, from, to, flags, true);
}

void pn_hash_delete_at(const table_key& key, int side) {
    if (!pn_hash) return;
    bool ended = false;
    walk(
        home_of(key, side),
        [&](pn_hash_entry& e) {
            if (e.pn == pn_empty) return true;
            if (e.pn != pn_freed && e.key == key.stored) {
                e.pn = pn_freed;
                ++pn_hash_free_entries;
            }
            return false;
        },
        ended);
}

const pn_hash_entry* pn_hash_probe(int attacker) {
    return probe(tsume_current_key(), attacker, tsume_hand_of(attacker), tsume_path_dep);
}

const pn_hash_entry* pn_hash_probe_defence(int defender) {
    return probe(tsume_current_key(), defender, tsume_hand_of(opponent_of(defender)),
                 tsume_path_dep);
}

void pn_hash_store(int attacker, int pn, int dn, int from, int to, int flags) {
    pn_hash_store_at(tsume_current_key(), attacker, tsume_hand_of(attacker), pn, dn,
                     table_from_of(from), to, flags);
}

void pn_hash_store_defence(int defender, int pn, int dn, int from, int to, int flags) {
    pn_hash_store_defence_at(tsume_current_key(), defender, tsume_hand_of(opponent_of(defender)),
                             pn, dn, table_from_of(from), to, flags);
}

void pn_hash_delete(int attacker) {
    pn_hash_delete_at(tsume_current_key(), attacker);
}

}  // namespace quendo
