/*
 * Remembers found mates in one fixed array and finds them again by position key, attacking side
 * and attacker's hand. Even slots belong to sente and odd ones to the other side; a collision
 * moves two slots down, which keeps the sides apart. Storing and both probes take the same path
 * through walk and treat a free slot as its end, so they agree on where an entry can be. Until the
 * table is allocated, stores do nothing and probes return nullptr.
 */
#include "tsume/mate_result.h"

#include "tsume/table_alloc.h"

namespace quendo {

mate_result_entry* mate_result = nullptr;
std::uint8_t mate_result_enabled = 1;
std::uint8_t mate_result_on = 0;
std::uint8_t mate_result_store_on = 0;

namespace {

// Home entry and at most eight more, two apart, ending after the first two entries of the
// array or at a free entry (the visitor decides on free entries itself).
template <typename Visit>
bool walk(std::uint32_t home, Visit visit) {
    // Home 20 visits 20, 18 and so on down to 4, nine slots; home 5 visits 5, 3, 1. The test for i
    // < 2 must precede the subtraction, since i is unsigned and would wrap.
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        if (visit(&mate_result[i])) return true;
        if (step == 8 || i < 2) return false;
        i -= 2;
    }
}

bool table_ready() {
    return mate_result_on && mate_result != nullptr;
}

}  // namespace

void mate_result_alloc() {
    if (!mate_result_enabled) return;
    if (mate_result) return;
    mate_result = static_cast<mate_result_entry*>(
        tsume_table_alloc(sizeof(mate_result_entry) * mate_result_entries));
    if (!mate_result) {
        // With this flag cleared, later calls return at once instead of trying the allocation
        // again.
        mate_result_enabled = 0;
        mate_result_store_on = 0;
        mate_result_on = 0;
        return;
    }
    mate_result_on = 1;
}

void mate_result_free() {
    if (!mate_result_enabled) return;
    // Switched off first, so table_ready already fails when the memory is released.
    mate_result_on = 0;
    if (mate_result) tsume_table_free(mate_result);
    mate_result = nullptr;
}

void mate_result_clear() {
    if (!mate_result) return;
    // A result of 0 is what marks a slot free. Key and hand may keep old values, because the walks
    // test the result before reading them.
    for (std::uint32_t i = 0; i < mate_result_entries; ++i) {
        mate_result[i].result = 0;
        mate_result[i].ply = 0;
        mate_result[i].from = 0;
        mate_result[i].to = 0;
    }
}

int mate_result_used() {
    if (!mate_result) return 0;
    int n = 0;
    for (std::uint32_t i = 0; i < mate_result_entries; ++i) n += mate_result[i].result != 0;
    return n;
}

// The used share is rounded down, so a single used entry still gives 100, as does a table that is
// not allocated.
int mate_result_free_percent() {
    return 100 - static_cast<int>(static_cast<std::int64_t>(mate_result_used()) * 100 /
                                  mate_result_entries);
}

void mate_result_store_at(const table_key& key, bool attacker_sente, hand_word hand, int length,
                          int from, int to, int ply) {
    // A length of 0 would make the slot look free.
    if (!table_ready() || length <= 0) return;
    mate_result_entry* target = nullptr;
    walk(mate_result_slot_of(key, attacker_sente), [&](mate_result_entry* e) {
        if (e->result == 0) {
            target = e;
            return true;
        }
        if (e->key != key.stored) return false;
        if (hand_covers(hand, e->hand)) return true;  // a smaller stored hand already mates
        if (hand_covers(e->hand, hand)) {
            target = e;  // the new, smaller hand takes its place
            return true;
        }
        // When neither hand covers the other, both mates are kept, so one position can take
        // several slots.
        return false;
    });
    // A neighbourhood full of other positions is never overwritten.
    if (!target) return;
    target->key = key.stored;
    target->hand = hand;
    target->result = static_cast<std::int16_t>(length);
    target->ply = static_cast<std::uint16_t>(ply);
    target->from = static_cast<std::uint8_t>(from);
    target->to = static_cast<std::uint8_t>(to);
}

const mate_result_entry* mate_result_probe_at(const table_key& key, bool attacker_sente,
                                              hand_word hand) {
    if (!table_ready()) return nullptr;
    const mate_result_entry* answer = nullptr;
    walk(mate_result_slot_of(key, attacker_sente), [&](mate_result_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        if (e->result <= 0) return true;
        if (hand_covers(hand, e->hand)) {
            answer = e;
            return true;
        }
        // This mate needs more than the hand offers; a later entry of the same key may need less.
        return false;
    });
    return answer;
}

const mate_result_entry* mate_result_probe_related_at(const table_key& key, bool attacker_sente,
                                                      hand_word hand) {
    if (!table_ready()) return nullptr;
    const mate_result_entry* answer = nullptr;
    walk(mate_result_slot_of(key, attacker_sente), [&](mate_result_entry* e) {
        if (e->result == 0) return true;
        if (e->key != key.stored) return false;
        // An origin above 10 is a board square, and 1..7 a dropped kind that must be in hand.
        // Entries with another origin are passed over.
        if (e->result > 0 && (e->from > 10 || (e->from >= 1 && e->from <= 7 &&
                                               hand_word_count(hand, e->from) > 0))) {
            answer = e;
            return true;
        }
        return false;
    });
    return answer;
}

}  // namespace quendo
