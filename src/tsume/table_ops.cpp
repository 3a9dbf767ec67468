/*
 * Connects the solver's current position to the table functions that take an explicit key: a call
 * gathers the key, the side flag and usually a packed hand, then passes them to the matching `_at`
 * function. Stores rewrite a drop's origin so that it no longer depends on a hand slot, while
 * kai_hash_first_move and kai_hash_defences turn stored origins back into playable moves in
 * cur_move or cur_movlist. Key, tallies and board are read from shared state, so they must
 * describe the same position when a call is made. Solution-table calls pack the hand of the side
 * they name, whereas the mate hash gets the attacker's hand even for the defender's entries.
 */
#include "tsume/table_ops.h"

#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

bool is_sente(int side) {
    return side != 0;
}

// Packs counts of kinds 1..7 read at count[kind * stride]. Every table probe packs a hand, so
// the fields are or-ed in directly: each kind has its own bits, and a field starting from zero
// needs no clearing.
template <int stride, typename Count>
hand_word pack_hand(const Count* count) {
    // The mask keeps a count inside its own field, so it cannot spill into a neighbour's bits.
    // Three pawns and one rook give 3 << 24 | 1 << 4 = 0x03000010.
    const auto field = [count](int kind) {
        return (static_cast<hand_word>(count[kind * stride]) & hand_word_mask(kind))
               << hand_word_shift(kind);
    };
    return field(1) | field(2) | field(3) | field(4) | field(5) | field(6) | field(7);
}

// The tally keeps its counts two bytes apart, so kinds 1 to 7 are read from bytes 2, 4, ... 14.
hand_word hand_from_block(const std::uint8_t* block) {
    return pack_hand<2>(block);
}

// A defender's drop as the solution table keeps it: 1 a pawn, 8 any other kind.
int defence_from_of(int from) {
    // Board origins pass through unchanged; only drops are folded into the two classes that
    // kai_hash_defences expands again.
    if (!is_drop_from(from)) return from;
    return (cur_board[from] & 7) == kind_pawn ? 1 : kai_any_drop;
}

}  // namespace

table_key tsume_current_key() {
    return {zobrist_key.stored, zobrist_key.index};
}

hand_word tsume_hand_of(int side) {
    return hand_from_block(hand_tally[side_index(side)]);
}

// Counts from the board's hand slots instead of reading hand_tally, so the result does not rest on
// the tally. Deletion and both mate-result calls use this form.
hand_word tsume_hand_recounted(int side) {
    refresh_cur_pointers();
    int count[8] = {};
    const int owner = side ? sente : gote;
    // Which slots hold the side's pieces changes from call to call: each slot adds its test's
    // answer to its kind's count instead of branching on it (an empty slot adds 0 to count[0],
    // which is not packed).
    for (int s = first_hand_slot; s < hand_end[cur_ply]; ++s) {
        const int c = cur_board[s];
        count[c & 7] += static_cast<int>(c != 0) & static_cast<int>(owner_of(c) == owner);
    }
    return pack_hand<1>(count);
}

int table_from_of(int from) {
    refresh_cur_pointers();
    return is_drop_from(from) ? (cur_board[from] & 7) : from;
}

int move_from_of_table(int side, int from) {
    // Values 1 to 7 can only be kinds here, as board squares start at 11. The slot is searched for
    // in the current position, because the piece may sit in another slot than when the move was
    // stored.
    if (from >= 1 && from <= 7) return find_hand_slot(side ? sente : gote, from);
    return from;
}

// ---- Mate hash ----------------------------------------------------------------------------

int mate_hash_alloc() {
    return mate_hash_alloc_for(tsume_current_key());
}

const mate_hash_entry* mate_hash_probe(int attacker, int depth) {
    return mate_hash_probe_at(tsume_current_key(), is_sente(attacker), tsume_hand_of(attacker),
                              depth);
}

// The side flag is the defender's but the hand is the attacker's: whether a stored escape or mate
// still applies depends on how strong the attacker's hand is.
const mate_hash_entry* mate_hash_probe_defence(int defender) {
    return mate_hash_probe_defence_at(tsume_current_key(), is_sente(defender),
                                      tsume_hand_of(opponent_of(defender)));
}

const mate_hash_entry* mate_hash_probe_exact(int side) {
    return mate_hash_probe_exact_at(tsume_current_key(), is_sente(side));
}

void mate_hash_store(int attacker, int r, int from, int to_or_mark) {
    mate_hash_store_at(tsume_current_key(), is_sente(attacker), tsume_hand_of(attacker), r,
                       table_from_of(from), to_or_mark);
}

void mate_hash_store_defence(int defender, int r, int from, int to, int flags) {
    mate_hash_store_defence_at(tsume_current_key(), is_sente(defender),
                               tsume_hand_of(opponent_of(defender)), r, table_from_of(from), to,
                               flags);
}

// ---- Solution table -------------------------------------------------------------------------

int kai_hash_alloc() {
    return kai_hash_alloc_for(tsume_current_key());
}

int kai_hash_add_mate(int side, int from, int to, int distance) {
    return kai_hash_add_mate_at(tsume_current_key(), is_sente(side), tsume_hand_of(side),
                                table_from_of(from), to, distance, tsume_exclude_on != 0);
}

int kai_hash_add_move(int side, int from, int to) {
    refresh_cur_pointers();
    // King moves, captures and the mated marker do not depend on the hand.
    bool interposition = from != 0 && is_board_move_target(to);
    // A drop stays an interposition, but a board move does only if a piece other than the king
    // goes to an empty square. kai_hash_defences makes the same split when it decides whether to
    // test the hand.
    if (interposition && !is_drop_from(from))
        interposition = !is_king(cur_board[from]) && cur_board[target_of(to)] == empty_code;
    return kai_hash_add_move_at(tsume_current_key(), is_sente(side), tsume_hand_of(side),
                                defence_from_of(from), to, interposition);
}

int kai_hash_add_list(int side) {
    const movlist_t& list = cur_movlist();
    int result = 0;
    // Entries with priority 0 are skipped. A failed add makes the answer -1 but does not stop the
    // loop, so the remaining moves are still stored.
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].priority != 0 &&
            kai_hash_add_move(side, list.entry[i].from, list.entry[i].to) < 0)
            result = -1;
    return result;
}

const kai_node* kai_hash_lookup(int attacker) {
    kai_move_filter skip;
    // Excluded moves are filtered at the root only; deeper in the tree the same move is a
    // legitimate answer. The exclusion test wants a drop as origin 100 plus its kind, so a stored
    // origin of 5 is passed as (100, to, 5).
    if (cur_ply == 0 && tsume_exclude_on)
        skip = [](const kai_node& n) {
            const bool drop = n.from >= 1 && n.from <= 7;
            return tsume_excluded_match(drop ? 100 : n.from, n.to, drop ? n.from : 0) != 0;
        };
    return kai_hash_lookup_at(tsume_current_key(), is_sente(attacker), tsume_hand_of(attacker),
                              skip);
}

int kai_hash_first_move(int attacker) {
    const kai_node* n = kai_hash_lookup(attacker);
    if (!n) return 0;
    const int from = move_from_of_table(attacker, n->from);
    // The stored drop needs a piece of that kind in hand now. If no slot is found, the answer is 0
    // and cur_move is left untouched.
    if (n->from >= 1 && n->from <= 7 && !is_drop_from(from)) return 0;
    cur_move = {static_cast<std::uint8_t>(from), n->to};
    return n->value;
}

int kai_hash_defences(int defender) {
    refresh_cur_pointers();
    movlist_t& list = cur_movlist();
    list.count = 0;
    const hand_word hand = tsume_hand_of(defender);
    bool marker = false;
    bool any = false;
    // Nodes stored with different hands can yield the same move, and an any-drop node can overlap
    // one naming the kind. The first copy stays with its priority; once the list is full, further
    // moves are dropped silently.
    const auto add = [&](int from, int to, int priority) {
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].from == from && list.entry[i].to == to) return;
        if (list.full()) return;
        list.entry[list.count++] = movlist_entry{static_cast<std::uint8_t>(from),
                                                 static_cast<std::uint8_t>(to),
                                                 static_cast<std::uint8_t>(priority),
                                                 0,
                                                 0,
                                                 0};
    };
    const int d = side_index(defender);
    kai_hash_for_each_at(tsume_current_key(), is_sente(defender), [&](kai_node& n) {
        any = true;
        if (n.from == kai_mated_marker) {
            marker = true;
            return true;
        }
        if (n.from == kai_marker9 || n.from == kai_deleted) return true;
        if (n.from >= 11 && n.from <= 99) {
            const int there = cur_board[target_of(n.to)];
            // King moves and captures are accepted before the hand test, since they hold whatever
            // the defender has in hand.
            if (is_king(cur_board[n.from]) || there != empty_code) {
                add(n.from, n.to, 3);
                return true;
            }
        }
        // The remaining moves count only if the defender now holds at least the hand stored with
        // them: a node kept with two pawns is passed over when one is left.
        if (!hand_covers(hand, n.hand)) return true;
        if (n.from >= 11 && n.from <= 99) {
            add(n.from, n.to, 1);
        } else if (n.from >= 1 && n.from <= 7) {
            if (hand_count(d, n.from)) add(hand_slot(d, n.from), n.to, 2);
        } else if (n.from == kai_any_drop) {
            // One any-drop node stands for kinds 2 to 7, so each held kind is tested for this
            // square. With a gold and a rook in hand it can yield two drops. Pawns are left out
            // because they are stored separately as 1.
            for (int kind = 2; kind <= 7; ++kind)
                if (hand_count(d, kind) && can_place_piece(kind, n.to, defender))
                    add(hand_slot(d, kind), n.to, 1);
        }
        return true;
    });
    // Rebuilt moves take precedence over a mated marker. 0 means the position has entries but no
    // listed move, -1 that it has no entries at all.
    if (list.count) return list.count;
    if (marker) return 0;
    return any ? 0 : -1;
}

int kai_hash_king_and_captures(int side) {
    refresh_cur_pointers();
    movlist_t& list = cur_movlist();
    list.count = 0;
    bool any = false;
    bool marker = false;
    kai_hash_for_each_at(tsume_current_key(), is_sente(side), [&](kai_node& n) {
        any = true;
        if (n.from == kai_mated_marker) {
            marker = true;
            return false;
        }
        if (n.from < 11 || n.from > 99) return true;
        // Quiet moves by other pieces are left out. What remains does not depend on the hand, so
        // no hand is compared in this walk.
        if (!is_king(cur_board[n.from]) && cur_board[target_of(n.to)] == empty_code) return true;
        if (!list.full()) list.entry[list.count++] = movlist_entry{n.from, n.to, 3, 0, 0, 0};
        return true;
    });
    // Here the marker overrides moves already gathered, unlike in kai_hash_defences. The list may
    // still hold those moves, so callers must go by the returned count.
    if (marker) return 0;
    return any ? list.count : -1;
}

bool kai_hash_has_drop_to(int side, int to) {
    return kai_hash_has_drop_to_at(tsume_current_key(), is_sente(side), tsume_hand_of(side), to);
}

bool kai_hash_has_move(int side, int from, int to) {
    // The origin is handed on as given; a hand slot is not turned into a kind here.
    return kai_hash_has_move_at(tsume_current_key(), is_sente(side), tsume_hand_of(side), from, to);
}

bool kai_hash_has_marker9_to(int side, int to) {
    return kai_hash_has_marker9_to_at(tsume_current_key(), is_sente(side), tsume_hand_of(side), to);
}

int kai_hash_delete(int side, int from, int to) {
    refresh_cur_pointers();
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_recounted(side);
    if (!is_drop_from(from)) return kai_hash_delete_at(key, is_sente(side), hand, from, to);
    // An attacker's drop is kept by its kind, a defender's as 1 (pawn) or 8 (any other).
    if (kai_hash_delete_at(key, is_sente(side), hand, table_from_of(from), to) == 0) return 0;
    // Reached only when the attempt with the plain kind did not answer 0. A gold drop is tried as
    // 5 first and then as 8; for a pawn both forms are 1.
    return kai_hash_delete_at(key, is_sente(side), hand, defence_from_of(from), to);
}

// ---- Mate-result table -------------------------------------------------------------------

void mate_result_store(int attacker, int length, int from, int to) {
    if (!mate_result_on) return;
    mate_result_store_at(tsume_current_key(), is_sente(attacker), tsume_hand_recounted(attacker),
                         length, table_from_of(from), to, cur_ply);
}

// Answers nullptr while the table is switched off, just as stores are then ignored. The hand is
// recounted as in mate_result_store, so both work from the same source.
const mate_result_entry* mate_result_probe(int attacker) {
    if (!mate_result_on) return nullptr;
    return mate_result_probe_at(tsume_current_key(), is_sente(attacker),
                                tsume_hand_recounted(attacker));
}

}  // namespace quendo
