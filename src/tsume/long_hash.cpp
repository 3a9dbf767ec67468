#include "tsume/long_hash.h"

#include <algorithm>

#include "position/position_stack.h"
#include "position/zobrist.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

tsume_long_hash_entry* tsume_long_hash = nullptr;
std::uint32_t tsume_long_hash_entries = 0;
std::uint32_t tsume_long_requested_entries = 0x40000;

namespace {

// The sum of the terms of the pieces taken off the board by the running interposition tests
// (a sum, so that the same kind taken twice does not cancel out), and how many there are.
table_key lift_terms{};
int lift_depth = 0;

// A fixed term per side and kind in hand (a promoted piece would come back unpromoted), made
// by a mixing function of its own so that it shares nothing with the board's key terms.
table_key lift_term(int piece_code) {
    std::uint64_t x =
        0x9e3779b97f4a7c15ull *
        static_cast<std::uint64_t>(1 + (owner_of(piece_code) == sente ? 8 : 0) + (piece_code & 7));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x >> 32)};
}

// Filled with empty entries when fresh: huge pages from the start.
table_block long_block{.filled_when_fresh = true};
touched_chunks long_touched;

void fill_empty(std::uint32_t first, std::uint32_t count) {
    tsume_long_hash_entry empty{};
    empty.pn = long_pn_empty;
    std::fill_n(tsume_long_hash + first, count, empty);
}

// The walk of probes and stores: the home slot, then two slots back at a time (the side bit
// of the index stays), at most long_walk_steps slots, ending after slot 0 or 1. The visitor
// returns true to end the walk; the slot last examined is returned. The walk's span is noted
// for the next clear.
template <typename Visit>
std::uint32_t walk(std::uint32_t home, Visit visit) {
    constexpr std::uint32_t span = 2 * (long_walk_steps - 1);
    long_touched.touch(home > span ? home - span : 0, home);
    std::uint32_t i = home;
    for (int step = 1;; ++step) {
        if (visit(tsume_long_hash[i])) return i;
        if (step == long_walk_steps || i < 2) return i;
        i -= 2;
    }
}

bool is_free(const tsume_long_hash_entry& e) {
    return e.pn == long_pn_empty || e.pn == long_pn_deleted;
}

void write_entry(tsume_long_hash_entry& e, std::uint32_t key, hand_word hand, int pn, int from,
                 int to, int word, bool recorded) {
    e.key = key;
    e.hand = hand;
    e.distance = static_cast<std::int16_t>(word);
    e.pn = static_cast<std::int8_t>(pn > long_pn_disproven ? long_pn_disproven : pn);
    e.from = static_cast<std::uint8_t>(from);
    e.to = static_cast<std::uint8_t>(to);
    e.recorded = pn == 0 && recorded;
}

// What a store does at a used slot of its own position.
enum class slot_rule { walk_on, take, give_up };

// The slot a store writes: the first free slot of the walk; at a slot of the same position
// `rule` decides; when the walk ends on other positions' slots, the last one is taken when
// `last_gives_way` says so. nullptr: the store is dropped.
template <typename Rule, typename LastGivesWay>
tsume_long_hash_entry* store_target(const table_key& key, bool for_sente, Rule rule,
                                    LastGivesWay last_gives_way) {
    tsume_long_hash_entry* target = nullptr;
    bool decided = false;
    const std::uint32_t last =
        walk(tsume_long_home(key.index, for_sente), [&](tsume_long_hash_entry& e) {
            if (is_free(e)) {
                target = &e;
                decided = true;
                return true;
            }
            if (e.key != key.stored) return false;
            const slot_rule step = rule(e);
            if (step == slot_rule::walk_on) return false;
            if (step == slot_rule::take) target = &e;
            decided = true;
            return true;
        });
    if (!decided && last_gives_way(tsume_long_hash[last])) target = &tsume_long_hash[last];
    return target;
}

}  // namespace

int tsume_long_hash_alloc() {
    tsume_long_hash_free();
    const std::uint32_t n = clamp_table_entries(tsume_long_requested_entries);
    bool fresh = false;
    auto* block = static_cast<tsume_long_hash_entry*>(
        tsume_table_acquire(long_block, sizeof(tsume_long_hash_entry) * n, fresh));
    if (!block) return -1;
    tsume_long_hash = block;
    tsume_long_hash_entries = n;
    // Zeroed memory is not empty entries (pn 0 is a mate): new memory is filled once, kept
    // memory where the last solve walked.
    if (fresh) {
        long_touched.reset(n);
        fill_empty(0, n);
    }
    tsume_long_hash_clear();
    compute_hash();
    return 0;
}

void tsume_long_hash_clear() {
    if (!tsume_long_hash) return;
    long_touched.clear(fill_empty);
}

void tsume_long_hash_free() {
    // The memory stays with the table for the next solve.
    tsume_long_hash = nullptr;
    tsume_long_hash_entries = 0;
}

std::uint32_t tsume_long_home(std::uint32_t index_word, bool for_sente) {
    const std::uint32_t i = for_sente ? (index_word & ~1u) : (index_word | 1u);
    return i & (tsume_long_hash_entries - 1);
}

const tsume_long_hash_entry* tsume_long_probe_at(const table_key& key, bool for_sente,
                                                 hand_word hand, bool attacker_probe) {
    if (!tsume_long_hash) return nullptr;
    const tsume_long_hash_entry* found = nullptr;
    walk(tsume_long_home(key.index, for_sente), [&](const tsume_long_hash_entry& e) {
        if (e.pn == long_pn_empty) return true;
        if (e.pn == long_pn_deleted || e.key != key.stored) return false;
        // A mate holds for any hand with at least the stored pieces; a failure for any hand
        // with at most them.
        if (e.pn == 0) {
            if (hand_covers(hand, e.hand)) found = &e;
            return found != nullptr;
        }
        if (attacker_probe && e.pn == 1) return true;
        if (hand_covers(e.hand, hand)) found = &e;
        return found != nullptr;
    });
    return found;
}

const tsume_long_hash_entry* tsume_long_probe_replayed_at(const table_key& key, bool for_sente,
                                                          hand_word hand) {
    if (!tsume_long_hash) return nullptr;
    const tsume_long_hash_entry* found = nullptr;
    walk(tsume_long_home(key.index, for_sente), [&](const tsume_long_hash_entry& e) {
        if (e.pn == long_pn_empty) return true;
        if (e.pn == 0 && e.key == key.stored && hand_covers(hand, e.hand)) found = &e;
        return found != nullptr;
    });
    return found;
}

void tsume_long_store_at(const table_key& key, bool for_sente, hand_word hand, int pn, int from,
                         int to, int word, bool recorded) {
    if (!tsume_long_hash) return;
    tsume_long_hash_entry* target = store_target(
        key, for_sente,
        [&](const tsume_long_hash_entry& e) {
            if (pn == 0) {
                // A mate in one is the best there is; otherwise the entry goes only when the
                // stored hand is no smaller, so no mate of a smaller hand is lost.
                if ((e.pn == 0 && word == 1) || hand_covers(e.hand, hand)) return slot_rule::take;
                return slot_rule::give_up;
            }
            if (e.pn == 0 || e.pn < pn) return slot_rule::take;
            if (hand_covers(e.hand, hand)) return slot_rule::give_up;
            return slot_rule::walk_on;
        },
        [&](const tsume_long_hash_entry& e) { return e.pn > 0 && e.pn < pn; });
    if (target) write_entry(*target, key.stored, hand, pn, from, to, word, recorded);
}

void tsume_long_store_defence_at(const table_key& key, bool for_sente, hand_word hand, int pn,
                                 int from, int to, int word, bool recorded) {
    if (!tsume_long_hash) return;
    tsume_long_hash_entry* target = store_target(
        key, for_sente,
        [&](const tsume_long_hash_entry& e) {
            if (pn > 0) return e.pn < pn ? slot_rule::take : slot_rule::give_up;
            if (word == 1 || e.pn != 0 || hand_covers(e.hand, hand)) return slot_rule::take;
            return slot_rule::walk_on;
        },
        [&](const tsume_long_hash_entry& e) { return e.pn > 0 && (pn == 0 || e.pn < pn); });
    if (target) write_entry(*target, key.stored, hand, pn, from, to, word, recorded);
}

void tsume_long_lift_begin(int piece_code) {
    const table_key t = lift_term(piece_code);
    lift_terms.stored += t.stored;
    lift_terms.index += t.index;
    ++lift_depth;
}

void tsume_long_lift_end(int piece_code) {
    const table_key t = lift_term(piece_code);
    lift_terms.stored -= t.stored;
    lift_terms.index -= t.index;
    --lift_depth;
}

table_key tsume_long_key() {
    table_key k = tsume_current_key();
    if (lift_depth > 0) {
        k.stored ^= lift_terms.stored;
        k.index ^= lift_terms.index;
    }
    return k;
}

namespace {

// A probe of a position with pieces taken off finds its own entries first, else a mate of
// the real position with the same board.
const tsume_long_hash_entry* probe(bool for_sente, hand_word hand, bool attacker_probe) {
    const tsume_long_hash_entry* e =
        tsume_long_probe_at(tsume_long_key(), for_sente, hand, attacker_probe);
    if (e || lift_depth == 0) return e;
    e = tsume_long_probe_at(tsume_current_key(), for_sente, hand, attacker_probe);
    return e && e->pn == 0 ? e : nullptr;
}

}  // namespace

const tsume_long_hash_entry* tsume_long_probe(int attacker) {
    const tsume_long_hash_entry* e = probe(attacker != 0, tsume_hand_of(attacker), true);
    if (e && e->pn > 0 && (e->to & 1)) ++tsume_path_dep;
    return e;
}

const tsume_long_hash_entry* tsume_long_probe_defence(int defender) {
    return probe(defender != 0, tsume_hand_of(opponent_of(defender)), false);
}

void tsume_long_store(int attacker, int pn, int from, int to, int distance, bool recorded) {
    tsume_long_store_at(tsume_long_key(), attacker != 0, tsume_hand_of(attacker), pn,
                        table_from_of(from), to, distance, recorded);
}

void tsume_long_store_defence(int defender, int pn, int from, int to, int word, bool recorded) {
    tsume_long_store_defence_at(tsume_long_key(), defender != 0,
                                tsume_hand_of(opponent_of(defender)), pn, table_from_of(from), to,
                                word, recorded);
}

}  // namespace quendo
