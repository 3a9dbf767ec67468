#include <cstring>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "tsume/kai_hash.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_nodes.h"
#include "tsume/path_keys.h"
#include "tsume/quick_helpers.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_line.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo::ordered {

namespace {

bool promotes_pawn_bishop_rook(int from, int to) {
    const int k = cur_board[from] & 15;
    return promotes(to) && (k == kind_pawn || k == kind_bishop || k == kind_rook);
}

// Plays the checks listed at cur_ply against the ordered defender's node; true at the first
// that mates. A check whose position repeats one of the path counts as mating when
// `repeat_mates` is set. Twins of refuted checks are skipped as in the short search.
bool some_check_mates(int defender, int depth, int and_mode, bool repeat_mates,
                      int* mate_length = nullptr, int* mate_from = nullptr,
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
        if (repeat_mates && path_is_repetition_all(defender)) {
            r = cur_ply;
        } else {
            tsume_mode_off_guard guard;
            mate_counts counts;
            r = ordered_and_node(defender, depth, and_mode, 0, counts);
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

key_move::key_move(int from, int to) {
    key_ = zobrist_key;
    std::memcpy(tallies_, hand_tally, sizeof tallies_);
    refresh_cur_pointers();
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    hash_move(from, to, piece, captured);
    hand_tally_make(from, piece, captured);
}

key_move::~key_move() {
    zobrist_key = key_;
    std::memcpy(hand_tally, tallies_, sizeof tallies_);
}

void poll_and_clocks(int d) {
    const int p = cur_ply;
    if ((p % 4 == 0 || p % 4 == 1) && d != 1 && tsume_poll_abort()) tsume_jump_to(-1);
    if (tsume_time_limit > 0 && platform::monotonic_ms() - tsume_start_tick > tsume_time_limit)
        tsume_jump_to(-3);
}

int drops_may_help(int S, int defender, int attacker, int bound) {
    if (ordered_hash_on()) path_push_key(attacker);
    quick_checks_onto(attacker, S);
    return some_check_mates(defender, bound + 2, 1, true) ? 0 : 1;
}

int interpose_may_help(int S, int defender, int attacker, int bound) {
    const move_pair move = cur_move;
    refresh_cur_pointers();
    const int piece = cur_board[move.from];
    const int captured = cur_board[target_of(move.to)];
    push_move(move.from, move.to, piece, captured);
    int answer = -1;
    if (const ordered_hash_entry* e = ordered_probe_or(attacker)) {
        if (e->result < 0) {
            if (-e->result >= bound + 2 || e->result == ordered_no_mate) answer = 1;
        } else if (e->result <= bound + 2 && target_of(e->to) == S) {
            set_cur_move(move_from_of_table(attacker, e->from), e->to);
            answer = 0;
        }
    }
    if (answer < 0 && tsume_want_solution == tsume_mode_kind::solution_wanted) {
        if (const kai_node* n = kai_hash_lookup(attacker))
            if (n->value <= bound + 2 && target_of(n->to) == S) answer = 0;
    }
    if (answer < 0) {
        // Take the interposed piece off S, as if the attacker had captured it, and look for a
        // check onto S that mates as quickly.
        refresh_cur_pointers();
        const int code = cur_board[S];
        const int slot = cur_slot_board[S];
        cur_board[S] = empty_code;
        cur_piece_list[slot] = 0;
        hash_xor_piece(owner_of(code), code, S, 0);
        quick_checks_onto(attacker, S);
        int length = 0, from = 0, to = 0;
        const bool mates = some_check_mates(defender, bound + 2, 0, false, &length, &from, &to);
        refresh_cur_pointers();
        cur_board[S] = static_cast<std::uint8_t>(code);
        cur_piece_list[slot] = static_cast<std::uint8_t>(S);
        hash_xor_piece(owner_of(code), code, S, 0);
        if (mates) {
            ordered_store_or(attacker, length, from, to, 0, 255);
            if (tsume_want_solution == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(attacker, from, to, length);
            set_cur_move(from, to);
            answer = 0;
        } else {
            answer = 1;
        }
    }
    pop_move(move.from, move.to, piece, captured);
    return answer;
}

int hint_drop_defence(int defender, int depth, int checker, const int* squares, int count) {
    if (!ordered_hash_on()) return 0;
    const escape_probe_fn probe = [](int d, hinted_escape& out) {
        const ordered_hash_entry* e = ordered_probe_and(d);
        if (e) out = {e->result, e->from, e->to};
        return e != nullptr;
    };
    return hint_drop_defence_on(probe, ordered_no_mate, defender, depth, checker, squares, count);
}

void sort_by_count(int* key_counts, int* other_counts) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        for (int j = i + 1; j < list.count; ++j) {
            if (list.entry[j].priority == 0 || key_counts[j] >= key_counts[i]) continue;
            std::swap(list.entry[i], list.entry[j]);
            std::swap(key_counts[i], key_counts[j]);
            std::swap(other_counts[i], other_counts[j]);
        }
}

}  // namespace quendo::ordered
