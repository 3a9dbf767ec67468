#include "tsume/quick_helpers.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "tsume/check_gen.h"
#include "tsume/path_keys.h"
#include "tsume/short_search.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

bool promotes_pawn_bishop_rook(int from, int to) {
    const int k = cur_board[from] & 15;
    return promotes(to) && (k == kind_pawn || k == kind_bishop || k == kind_rook);
}

// Plays the checks onto S listed at cur_ply against the table's defender's node of the given
// depth and mode; true at the first that mates. With `path_repeats`, a check whose position
// repeats one of the path is judged by the table's repeat rule instead of searched. Twins (the
// other promotion form of a check refuted by a move onto its destination, or of a refuted
// promoting pawn, bishop or rook check that did not lean on a repetition) are skipped.
bool some_check_mates(const interposition_table& table, int defender, int depth, int and_mode,
                      bool path_repeats, int* mate_length = nullptr, int* mate_from = nullptr,
                      int* mate_to = nullptr) {
    const movlist_t list = cur_movlist();
    int twin_from = -1, twin_target = -1;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (e.from == twin_from && target_of(e.to) == twin_target) continue;
        write_line(e.from, e.to, e.tag);
        const int piece = cur_board[e.from];
        const int captured = cur_board[target_of(e.to)];
        const int dep_before = tsume_path_dep;
        push_move(e.from, e.to, piece, captured);
        int r = 0;
        if (path_repeats && path_is_repetition_all(defender)) {
            if (table.repeats == repeat_rule::mates) r = cur_ply;
        } else {
            tsume_mode_off_guard guard;
            r = table.defence_node(defender, depth, and_mode);
        }
        pop_move(e.from, e.to, piece, captured);
        if (r > 0) {
            if (mate_length) *mate_length = r - cur_ply;
            if (mate_from) *mate_from = e.from;
            if (mate_to) *mate_to = e.to;
            return true;
        }
        if (target_of(cur_move.to) == target_of(e.to) ||
            (promotes_pawn_bishop_rook(e.from, e.to) && tsume_path_dep == dep_before)) {
            twin_from = e.from;
            twin_target = target_of(e.to);
        }
    }
    return false;
}

}  // namespace

lifted_piece lift_piece(int S) {
    refresh_cur_pointers();
    const lifted_piece lifted{S, cur_board[S], cur_slot_board[S]};
    cur_board[S] = empty_code;
    cur_piece_list[lifted.slot] = 0;
    hash_xor_piece(owner_of(lifted.code), lifted.code, S, 0);
    return lifted;
}

void put_back_piece(const lifted_piece& lifted) {
    refresh_cur_pointers();
    cur_board[lifted.square] = static_cast<std::uint8_t>(lifted.code);
    cur_piece_list[lifted.slot] = static_cast<std::uint8_t>(lifted.square);
    hash_xor_piece(owner_of(lifted.code), lifted.code, lifted.square, 0);
}

void quick_checks_onto(int attacker, int S) {
    refresh_cur_pointers();
    cur_movlist().count = 0;
    const int own_king = cur_piece_list[king_slot(attacker)];
    if (is_board_square(own_king) && is_attacked(own_king, opponent_of(attacker))) return;
    build_attack_map_raw();
    oute_to_square(S, attacker);
    movlist_filter_sort();
}

int drops_may_help_on(const interposition_table& table, int S, int defender, int attacker,
                      int bound) {
    if (table.on()) path_push_key(attacker);
    quick_checks_onto(attacker, S);
    return some_check_mates(table, defender, bound + 2, 1, true) ? 0 : 1;
}

int interpose_may_help_on(const interposition_table& table, int S, int defender, int attacker,
                          int bound) {
    const move_pair move = cur_move;
    refresh_cur_pointers();
    const int piece = cur_board[move.from];
    const int captured = cur_board[target_of(move.to)];
    push_move(move.from, move.to, piece, captured);
    int answer = table.probe(attacker, S, bound);
    if (answer < 0 && tsume_want_solution == tsume_mode_kind::solution_wanted) {
        if (const kai_node* n = kai_hash_lookup(attacker))
            if (n->value <= bound + 2 && target_of(n->to) == S) answer = 0;
    }
    if (answer < 0) {
        // Take the interposed piece off S, as if the attacker had captured it, and look for a
        // check onto S that mates as quickly.
        const lifted_piece lifted = lift_piece(S);
        quick_checks_onto(attacker, S);
        int length = 0, from = 0, to = 0;
        const bool mates =
            some_check_mates(table, defender, bound + 2, 0, false, &length, &from, &to);
        put_back_piece(lifted);
        if (mates) {
            table.store_mate(attacker, length, from, to);
            if (tsume_want_solution == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(attacker, from, to, length);
            cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
            answer = 0;
        } else {
            answer = 1;
        }
    }
    pop_move(move.from, move.to, piece, captured);
    return answer;
}

namespace {

// The short and quick searches' mate hash: a repeated position after a check onto S is no
// mate, and any failure of the attacker after an interposition means it helped.
const interposition_table mate_hash_interposition{
    mate_hash_on,
    [](int attacker, int S, int bound) {
        if (!mate_hash_on()) return -1;
        const mate_hash_entry* e = mate_hash_probe(attacker, bound + 2);
        if (!e) return -1;
        if (e->result < 0) return 1;
        if (e->result <= bound + 2 && target_of(e->to) == S) {
            cur_move = {static_cast<std::uint8_t>(move_from_of_table(attacker, e->from)), e->to};
            return 0;
        }
        return -1;
    },
    [](int attacker, int length, int from, int to) { mate_hash_store(attacker, length, from, to); },
    [](int defender, int depth, int mode) { return tsume_and_node(defender, depth, mode, 0); },
    repeat_rule::no_mate,
};

}  // namespace

int quick_drops_may_help(int S, int defender, int attacker, int bound) {
    return drops_may_help_on(mate_hash_interposition, S, defender, attacker, bound);
}

int quick_interpose_may_help(int S, int defender, int attacker, int bound) {
    return interpose_may_help_on(mate_hash_interposition, S, defender, attacker, bound);
}

int hint_drop_defence_on(escape_probe_fn probe, int no_mate, int defender, int depth, int checker,
                         const int* squares, int count) {
    if (count < 2 || cur_ply < 1) return 0;
    if (!is_drop_from(tsume_line[cur_ply - 1].from)) return 0;
    refresh_cur_pointers();
    const int far = squares[count - 1];
    const int code = cur_board[checker];
    const int slot = cur_slot_board[checker];
    // Move the checker next to the far end of the line and ask what held there.
    move_piece(checker, far);
    hash_xor_piece(owner_of(code), code, checker, far);
    hinted_escape entry;
    const bool found = probe(defender, entry);
    move_piece(far, checker);
    hash_xor_piece(owner_of(code), code, far, checker);
    cur_slot_board[checker] = static_cast<std::uint8_t>(slot);
    if (!found || entry.result >= 0 || entry.from == 0) return 0;
    if (-entry.result < depth && entry.result != no_mate) return 0;
    if (entry.from < 1 || entry.from > 7) return 0;
    const int from = tsume_find_hand_slot(defender, entry.from);
    if (!is_drop_from(from)) return 0;
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(entry.to)};
    return 1;
}

int quick_hint_drop_defence(int defender, int depth, int checker, const int* squares, int count) {
    if (!mate_hash_on()) return 0;
    const escape_probe_fn probe = [](int d, hinted_escape& out) {
        const mate_hash_entry* e = mate_hash_probe_defence(d);
        if (e) out = {e->result, e->from, e->to};
        return e != nullptr;
    };
    return hint_drop_defence_on(probe, mate_no_check, defender, depth, checker, squares, count);
}

int quick_try_hint_drop(int from, int to, int defender, int bound, int depth, int attacker,
                        int flag, attack_node_fn node) {
    // An illegal hint is no defence at all; the node goes on with its own generation.
    if (check_move(from, to, defender) != move_legal) return 1;
    if (!quick_drops_may_help(target_of(to), defender, attacker, bound)) return 1;
    refresh_cur_pointers();
    const int piece = cur_board[from];
    tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                           static_cast<std::uint8_t>(piece), 0, 0};
    push_move(from, to, piece, 0);
    const int r = node(attacker, depth - 2, flag);
    pop_move(from, to, piece, 0);
    if (r > 0) return 1;
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return r;
}

void quick_hand_tally(int side, quick_hand_counts& out) {
    refresh_cur_pointers();
    out = quick_hand_counts{};
    const int owner = side ? sente : gote;
    for (int s = first_hand_slot; s < hand_end[cur_ply]; ++s) {
        const int c = cur_board[s];
        if (!c || owner_of(c) != owner) continue;
        ++out.count[c & 7];
        out.last_slot[c & 7] = s;
        ++out.total;
    }
}

}  // namespace quendo
