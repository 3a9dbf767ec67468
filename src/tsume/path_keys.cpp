/*
 * Keeps one record per ply of the current line, a board key with one side's hand and a dependence
 * mark, and compares the present position with earlier records to find repetitions. The hint
 * probes build a key instead: they start from mate_hash_key0, replay tsume_line from
 * tsume_base_ply with some moves left out or altered, and look the result up in the mate table. A
 * move found there is written to tsume_hint once check_move accepts it in the actual position.
 */
#include "tsume/path_keys.h"

#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

void record(int side, bool dependent) {
    if (cur_ply < 0 || cur_ply >= tsume_max_ply) return;
    tsume_path_keys[cur_ply] = {zobrist_key.stored, tsume_hand_of(side), dependent};
}

// Replays one move of the line onto a key: the moved piece leaves its origin, a captured
// piece leaves the destination, and the moved piece (promoted when the move promotes) stands
// on the destination. Drops have no origin on the board.
void hint_replay_move(table_key& key, int from, int to, int piece, int captured) {
    const auto xor_piece = [&](int code, int square) {
        const zobrist_words& w = zobrist_table[side_index(owner_of(code))][code & 15][square];
        // XOR undoes itself, so this one helper both lifts a piece off a square and sets one down.
        key.stored ^= w.stored;
        key.index ^= w.index;
    };
    const int t = target_of(to);
    if (from >= 11 && from <= 99) xor_piece(piece, from);
    if (captured) xor_piece(captured, t);
    xor_piece(promotes(to) ? promote_code(piece) : piece, t);
}

// A stored mating move of the replayed key, turned into a move of the current position.
bool replayed_mate(const table_key& key, int attacker, int& from, int& to) {
    // The replay changes no hand, so the lookup uses the hand the attacker holds now.
    const mate_hash_entry* e =
        mate_hash_probe_replayed_at(key, attacker != 0, tsume_hand_of(attacker));
    if (!e) return false;
    from = move_from_of_table(attacker, e->from);
    to = e->to;
    return true;
}

void set_hint(int from, int to) {
    tsume_hint[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

}  // namespace

void path_push_key(int side) {
    record(side, false);
}

void path_push_key_dep(int side) {
    record(side, true);
}

int path_is_repetition(int side) {
    const std::uint32_t key = zobrist_key.stored;
    const hand_word hand = tsume_hand_of(side);
    // Steps of two keep to plies of the same parity: from ply 7 with the root at 2, plies 5 and 3
    // are read.
    for (int p = cur_ply - 2; p >= tsume_root_ply && p >= 0; p -= 2) {
        const tsume_path_record& r = tsume_path_keys[p];
        if (r.key != key) continue;
        // A larger hand than at the earlier visit means the side has gained something, so the
        // position does not count as repeated.
        if (!hand_covers(r.hand, hand)) return 0;
        if (r.dependent) ++tsume_path_dep;
        return 1;
    }
    return 0;
}

int path_is_repetition_all(int side) {
    const std::uint32_t key = zobrist_key.stored;
    const hand_word hand = tsume_hand_of(side);
    // The offsets are odd here: from ply 8, plies 5, 3 and 1 are read.
    for (int p = cur_ply - 3; p >= 0; p -= 2) {
        const tsume_path_record& r = tsume_path_keys[p];
        if (r.key == key) return hand_covers(r.hand, hand) ? 1 : 0;
    }
    return 0;
}

int tsume_find_hand_slot(int side, int kind) {
    return find_hand_slot(side ? sente : gote, kind);
}

int hint_skip_pair(int attacker) {
    if (cur_ply - tsume_base_ply < 3 || !mate_hash_on()) return 0;
    table_key key = mate_hash_key0;
    bool left_out = false;
    int last_left_from = 0, last_left_to = 0;
    for (int p = tsume_base_ply; p < cur_ply; ++p) {
        const tsume_line_entry& e = tsume_line[p];
        if (p > tsume_base_ply && owner_of(e.piece) == attacker &&
            owner_of(tsume_line[p - 1].piece) == attacker) {
            left_out = true;
            last_left_from = e.from;
            last_left_to = target_of(e.to);
            continue;
        }
        hint_replay_move(key, e.from, e.to, e.piece, e.captured);
    }
    if (!left_out) return 0;
    int from = 0, to = 0;
    if (!replayed_mate(key, attacker, from, to)) return 0;
    if (check_move(from, to, attacker) != move_legal) {
        if (last_left_from != from) return 0;
        // The stored mate may start from the square a left-out move started from. On the real
        // board that piece has moved on, so the origin is shifted: if the move 55 to 54 was left
        // out, a mate from 55 is tried from 54.
        from = last_left_to;
        if (check_move(from, to, attacker) != move_legal) return 0;
    }
    set_hint(from, to);
    return 1;
}

int hint_pawn_interpose(int attacker) {
    if (cur_ply - tsume_base_ply < 2 || !mate_hash_on()) return 0;
    const int defender = opponent_of(attacker);
    table_key key = mate_hash_key0;
    bool replaced = false;
    for (int p = tsume_base_ply; p < cur_ply; ++p) {
        const tsume_line_entry& e = tsume_line[p];
        int piece = e.piece;
        if (is_drop_from(e.from) && owner_of(piece) == defender && (piece & 7) != kind_pawn) {
            piece = defender | kind_pawn;
            replaced = true;
        }
        hint_replay_move(key, e.from, e.to, piece, e.captured);
    }
    if (!replaced) return 0;
    int from = 0, to = 0;
    if (!replayed_mate(key, attacker, from, to)) return 0;
    if (check_move(from, to, attacker) != move_legal) return 0;
    set_hint(from, to);
    return 1;
}

}  // namespace quendo
