/*
 * Keeps search results in a fixed table, reached by a short walk from a home slot computed from
 * key and side. A store takes the first slot that is empty, holds the same key or has an older
 * age, and otherwise contends for the last slot of the walk. Probes follow the same walk and give
 * up at the first empty slot, so single entries must not be emptied; clearing empties the whole
 * table. Without a table, stores do nothing and probes return null.
 */
#include "search/tt.h"

#include <cstring>

#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/related_probe.h"
#include "search/table_slot.h"
#include "tsume/table_alloc.h"

namespace quendo {

tt_entry* tt = nullptr;
int ponder_thinking = 0;

namespace {

// Covers every slot only while the entry count is a power of two.
constexpr std::uint32_t tt_mask = tt_entry_count - 1;

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

}  // namespace

void tt_alloc() {
    if (tt) return;
    tt = static_cast<tt_entry*>(tsume_table_alloc(sizeof(tt_entry) * tt_entry_count));
    if (!tt) return;
    tt_clear();
    set_search_root_key();
}

void tt_free() {
    if (!tt) return;
    tsume_table_free(tt);
    tt = nullptr;
}

void tt_clear() {
    if (!tt) return;
    // Resetting the bound is enough, since both walks test it before reading any other field.
    for (std::uint32_t i = 0; i < tt_entry_count; ++i) tt[i].bound = tt_empty;
}

bool tt_allocated() {
    return tt != nullptr;
}

void tt_store_at(const zobrist_words& key, int side, const packed_hand& hand, int value, int from,
                 int to, int bound, int move_tag) {
    if (!tt || (from == 0 && to == 0)) return;
    // Pondering gets the even age, an own search the odd one: at move 10 these are 20 and 21, so
    // an own search may replace pondered entries but not the reverse.
    const int age = 2 * cur_move_no + (ponder_thinking ? 0 : 1);
    const std::uint32_t home = table_home_slot(key.index, side, tt_mask);
    tt_entry* target = nullptr;
    bool refresh_only = false;
    const std::int64_t stop = walk_table_slots(home, tt_walk_steps, [&](std::uint32_t i) {
        tt_entry& e = tt[i];
        if (e.bound == tt_empty) {
            target = &e;
            return true;
        }
        // Hands are not compared, so positions with equal keys but different hands share one
        // entry.
        if (e.key == key.stored) {
            target = &e;
            // An entry of the same position found nearer the root at a level as high keeps
            // its contents; only its age moves to this think.
            refresh_only = e.level >= search_level && e.ply < cur_ply;
            return true;
        }
        if (e.age < age) {
            target = &e;
            return true;
        }
        return false;
    });
    if (stop < 0) {
        tt_entry& last = tt[last_slot_of_walk(home, tt_walk_steps)];
        // An entry from nearer the root stays: ply 3 survives a store at ply 5, but not one at ply
        // 3.
        if (last.ply < cur_ply) return;
        target = &last;
    }
    if (refresh_only) {
        target->age = static_cast<std::int16_t>(age);
        return;
    }
    tt_entry& e = *target;
    e.key = key.stored;
    e.hand = hand;
    e.value = static_cast<std::int16_t>(value);
    e.age = static_cast<std::int16_t>(age);
    e.level = byte(search_level);
    e.bound = byte(bound);
    e.ply = static_cast<std::uint16_t>(cur_ply);
    e.from = byte(table_from_byte(from));
    e.to = byte(to);
    e.extra = byte(move_tag);
    e.spare = 0;
}

// The result ignores the hand and points into the table, so a later store may change what it
// shows.
const tt_entry* tt_probe_key_at(const zobrist_words& key, int side) {
    if (!tt) return nullptr;
    const std::uint32_t home = table_home_slot(key.index, side, tt_mask);
    const tt_entry* found = nullptr;
    walk_table_slots(home, tt_walk_steps, [&](std::uint32_t i) {
        const tt_entry& e = tt[i];
        if (e.bound == tt_empty) return true;
        if (e.key != key.stored) return false;
        found = &e;
        return true;
    });
    return found;
}

const tt_entry* tt_probe_at(const zobrist_words& key, int side, const packed_hand& hand) {
    const tt_entry* e = tt_probe_key_at(key, side);
    // A different hand gives null even though the key matched.
    return e && e->hand == hand ? e : nullptr;
}

void tt_store(int side, int value, int from, int to, int bound, int move_tag) {
    if (!tt) return;
    tt_store_at(zobrist_key, side, pack_hand(side), value, from, to, bound, move_tag);
}

const tt_entry* tt_probe(int side) {
    if (!tt) return nullptr;
    return tt_probe_at(zobrist_key, side, pack_hand(side));
}

const tt_entry* tt_probe_related(int side) {
    return tt_probe_key_at(related_key, side);
}

}  // namespace quendo
