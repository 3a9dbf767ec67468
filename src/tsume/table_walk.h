// The slot walk and the replacement rules that the mate hash and the ordered search's table
// share. Both tables hold entries with a stored key, the attacker's hand, a result (> 0 mate
// length, < 0 no mate within -result, 0 free) and a move (from 0: none); the templates work on
// either entry type.
#pragma once

#include <cstdint>

#include "tsume/table_key.h"

namespace quendo::table_walk {

// The home entry and at most eight more, two entries apart (so the side bit of the index
// stays), ending after the first or second entry of the array. Answers the entry at which
// `visit` said true, or nullptr.
template <typename Entry, typename Visit>
Entry* walk(Entry* table, std::uint32_t home, Visit visit) {
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        Entry* e = &table[i];
        if (visit(e)) return e;
        if (step == 8 || i < 2) return nullptr;
        i -= 2;
    }
}

// The entry at which a walk that met only used entries of other positions ends.
inline std::uint32_t last_of_walk(std::uint32_t home) {
    std::uint32_t i = home;
    for (int step = 0; step < 8 && i >= 2; ++step) i -= 2;
    return i;
}

// The defender's entry: an escape (failure with a move) that held against an attacker's hand
// at least as strong, or a mate without a move proved with a hand no stronger.
template <typename Entry>
const Entry* probe_defence(Entry* table, std::uint32_t home, std::uint32_t stored,
                           hand_word attacker_hand) {
    const Entry* answer = nullptr;
    walk(table, home, [&](Entry* e) {
        if (e->result == 0) return true;
        if (e->key != stored) return false;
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

// Where the attacker's result r goes, or nullptr when it is not worth keeping.
template <typename Entry>
Entry* attack_store_target(Entry* table, std::uint32_t home, std::uint32_t stored, hand_word hand,
                           int r) {
    Entry* target = nullptr;
    bool decided = false;
    walk(table, home, [&](Entry* e) {
        if (e->result == 0) {
            target = e;
            decided = true;
            return true;
        }
        if (e->key != stored) return false;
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
        Entry* e = &table[last_of_walk(home)];
        const int s = e->result;
        if ((s >= 0 && (r <= 0 || r > s)) || (s < 0 && r <= 0 && r < s)) target = e;
    }
    return target;
}

// Where the defender's result r (attacker's hand `attacker_hand`) goes, or nullptr.
template <typename Entry>
Entry* defence_store_target(Entry* table, std::uint32_t home, std::uint32_t stored,
                            hand_word attacker_hand, int r) {
    Entry* target = nullptr;
    bool decided = false;
    walk(table, home, [&](Entry* e) {
        if (e->result == 0) {
            target = e;
            decided = true;
            return true;
        }
        if (e->key != stored) return false;
        if (r >= 0 || r < e->result || hand_covers(e->hand, attacker_hand)) {
            target = e;
            decided = true;
            return true;
        }
        return false;
    });
    if (!decided) {
        Entry* e = &table[last_of_walk(home)];
        const int s = e->result;
        const int as = s < 0 ? -s : s;
        const int ar = r < 0 ? -r : r;
        if (s < 0 && as <= ar && (r > 0 || r < s)) target = e;
    }
    return target;
}

}  // namespace quendo::table_walk
