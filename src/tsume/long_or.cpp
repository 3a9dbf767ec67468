// The entry of the long mate search and its attacker's nodes.
#include <algorithm>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "tsume/check_order.h"
#include "tsume/defence_gen.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/pn_shared.h"
#include "tsume/solution_verify.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

int long_pn_out = 0;
std::int64_t long_time_limit = 0;
std::int64_t long_start_tick = 0;
int long_mode = 0;
int long_attacker = sente;
int long_defender = gote;
int long_own_king = 0;

namespace {

void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// A stored drop names the kind; the attacker must still hold one for the move to be played.
bool table_move_playable(int side, int stored_from, int& from) {
    from = move_from_of_table(side, stored_from);
    return !(stored_from >= 1 && stored_from <= 7) || is_drop_from(from);
}

// The search writes the lines of its mates into the solution table.
bool records_lines() {
    return tsume_mode == tsume_mode_kind::solution_wanted && kai_hash_on();
}

int kind_of_origin(int from) {
    return is_drop_from(from) ? (cur_board[from] & 7) : 0;
}

// The hint of this ply goes to the front of the list: a merge with 255 is capped at 254.
void hint_to_front_long() {
    const tsume_hint_move h = tsume_hint[cur_ply];
    if (!h.from) return;
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == h.from && list.entry[i].to == h.to && list.entry[i].priority) {
            list.entry[i].priority = 254;
            movlist_sort();
            return;
        }
}

// Records of one sweep over the checks: twins that take the pn of a failed check with the
// same origin and square, and the squares on which a failed pawn or lance drop stands for
// later drops.
struct sweep_records {
    struct twin {
        int from, square, pn;
    };
    twin twins[128];
    int twin_count = 0;
    int pawn_square = 0, pawn_pn = 0;
    int lance_square = 0, lance_pn = 0;

    bool twin_pn(int from, int to, int& pn) const {
        for (int i = 0; i < twin_count; ++i)
            if (twins[i].from == from && twins[i].square == target_of(to)) {
                pn = twins[i].pn;
                return true;
            }
        return false;
    }
    void add_twin(int from, int to, int pn) {
        if (twin_count < 128) twins[twin_count++] = {from, target_of(to), pn};
    }
    // A refuted pawn drop answers for every later drop on its square but a knight's or a
    // bishop's (which also cover squares a pawn does not); a refuted lance drop for a rook's.
    bool drop_pn(int kind, int to, int& pn) const {
        const int s = target_of(to);
        if (s == pawn_square && kind != kind_knight && kind != kind_bishop && kind != kind_pawn) {
            pn = pawn_pn;
            return true;
        }
        if (s == lance_square && kind == kind_rook) {
            pn = lance_pn;
            return true;
        }
        return false;
    }
};

int long_or_children(int futility, int A, int t, int* pns, int dep_at_entry, int ply_limit) {
    const int p = cur_ply;
    const int D = opponent_of(A);
    const bool root = p == tsume_root_ply;
    const movlist_t& list = cur_movlist();
    const int count = list.count;
    sweep_records rec;
    for (int i = 0; i < count; ++i) {
        if (pns[i] >= t) continue;
        const movlist_entry e = list.entry[i];
        refresh_cur_pointers();
        const int piece = cur_board[e.from];
        const int captured = cur_board[target_of(e.to)];
        const int kind = kind_of_origin(e.from);
        set_cur_move(e.from, e.to);
        tsume_line[p] = {e.from, e.to, static_cast<std::uint8_t>(piece),
                         static_cast<std::uint8_t>(captured), e.tag};
        int taken = 0;
        if (rec.twin_pn(e.from, e.to, taken) || (kind && rec.drop_pn(kind, e.to, taken))) {
            pns[i] = taken;
            if (root && i < 128)
                tsume_root_checks[i].refute_from = tsume_root_checks[i].refute_to = 0;
            continue;
        }
        if (root && ((tsume_exclude_on && tsume_excluded_match(e.from, e.to, kind)) ||
                     (tsume_root_only && !tsume_root_only_match(e.from, e.to, kind)))) {
            pns[i] = long_pn_disproven;
            continue;
        }
        if (p - tsume_root_ply <= 2 && !normal_play)
            show_mate_search_progress(1, t, e.from, e.to, 3);
        const int dep_before = tsume_path_dep;
        solver_push(piece, captured);
        const int r = long_and_node(futility, D, t, ply_limit);
        solver_pop(e.from, e.to, piece, captured);
        if (long_pn_out == 0 && r > 0) {
            set_cur_move(e.from, e.to);
            if (tsume_mode == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(A, e.from, e.to, r - p);
            tsume_long_store(A, 0, e.from, e.to, r - p, records_lines());
            if (mate_result_store_on) mate_result_store(A, r - p, e.from, e.to);
            return r;
        }
        pns[i] = long_pn_out;
        const move_pair refutation = cur_move;
        if (root && i < 128) tsume_root_checks[i] = {e.from, e.to, refutation.from, refutation.to};
        const bool lands = refutation.from && target_of(refutation.to) == target_of(e.to);
        const bool independent = tsume_path_dep == dep_before;
        const int moved = piece & 15;
        if (lands || (independent && promotes(e.to) && !is_drop_from(e.from) &&
                      (moved == kind_pawn || moved == kind_bishop || moved == kind_rook)))
            rec.add_twin(e.from, e.to, pns[i]);
        if (kind && lands && (engine_thinking || independent)) {
            if (kind == kind_pawn) {
                rec.pawn_square = target_of(e.to);
                rec.pawn_pn = pns[i];
            } else if (kind == kind_lance) {
                rec.lance_square = target_of(e.to);
                rec.lance_pn = pns[i];
            }
        }
    }
    int g = long_pn_disproven;
    for (int i = 0; i < count; ++i)
        if (pns[i] < g) g = pns[i];
    tsume_long_store(A, g, 0, tsume_path_dep != dep_at_entry ? 1 : 0, 0);
    long_pn_out = g;
    return 0;
}

}  // namespace

void long_set_sides(int attacker) {
    long_attacker = attacker;
    long_defender = opponent_of(attacker);
    refresh_cur_pointers();
    long_own_king = cur_piece_list[king_slot(attacker)];
    if (!is_board_square(long_own_king)) long_own_king = 0;
    tsume_attacker = side_index(attacker);
    tsume_defender = 1 - tsume_attacker;
    tsume_own_king = long_own_king;
}

int long_or_node(int futility, int A, int threshold, int ply_limit) {
    const int p = cur_ply;
    if (tsume_poll_abort()) tsume_jump_to(-1);

    if (tsume_want_solution == tsume_mode_kind::solution_wanted && kai_hash_on()) {
        if (const kai_node* n = kai_hash_lookup(A)) {
            int from = 0;
            if (table_move_playable(A, n->from, from) &&
                !(tsume_verify_state && n->value > ply_limit)) {
                set_cur_move(from, n->to);
                long_pn_out = 0;
                return p + n->value;
            }
        }
    }
    if (mate_result_store_on) {
        if (const mate_result_entry* m = mate_result_probe(A)) {
            int from = 0;
            if (table_move_playable(A, m->from, from)) {
                set_cur_move(from, m->to);
                long_pn_out = 0;
                return p + m->result;
            }
        }
    }

    int stored = 0;
    if (const tsume_long_hash_entry* e = tsume_long_probe(A)) {
        if (e->pn >= threshold) {
            long_pn_out = e->pn;
            return 0;
        }
        if (e->pn > 0) {
            stored = e->pn;
        } else {
            int from = 0;
            const bool playable = table_move_playable(A, e->from, from);
            const bool root_ok = !(tsume_root_only && p == tsume_root_ply) ||
                                 tsume_root_only_match(from, e->to, e->from <= 7 ? e->from : 0);
            if (playable && root_ok && !(tsume_verify_state && e->distance > ply_limit)) {
                // A mate proven with solution writes off (an interposition test) has no line
                // in the solution table: a search that writes lines proves it again, its
                // move first, or the line's extraction would find nothing below it.
                if (e->recorded || !records_lines()) {
                    set_cur_move(from, e->to);
                    long_pn_out = 0;
                    return p + e->distance;
                }
                tsume_hint[p] = {static_cast<std::uint8_t>(from), e->to};
            }
        }
    }

    if (p >= tsume_max_ply - 1) {
        long_pn_out = long_pn_disproven;
        return -1;
    }
    // Coming back to a position of the path with no more in hand is no progress.
    if (path_record_repeats(A)) {
        long_pn_out = threshold;
        return 0;
    }
    path_record_push(A, threshold);
    if (long_time_limit > 0 && platform::monotonic_ms() - long_start_tick > long_time_limit)
        tsume_jump_to(-3);

    if (tsume_cannot_mate(A)) {
        tsume_long_store(A, long_pn_disproven, 0, 0, 0);
        long_pn_out = long_pn_disproven;
        return -1;
    }
    if (!(p == tsume_root_ply && long_mode == 1)) build_attack_map_raw();
    const int dep_at_entry = tsume_path_dep;
    if (oute_gen_ordered(A, oute_all) <= 0 || cur_movlist().count == 0) {
        tsume_long_store(A, long_pn_disproven, 0, 0, 0);
        long_pn_out = long_pn_disproven;
        return -1;
    }
    hint_to_front_long();
    if (p + 1 <= tsume_max_ply) tsume_hint[p + 1].from = 0;

    // The sweeps read the pn of each listed check only.
    int pns[movlist_capacity];
    std::fill_n(pns, cur_movlist().count, 0);
    int t = stored > 1 ? stored + 1 : 2;
    for (;;) {
        const int r = long_or_children(futility, A, t, pns, dep_at_entry, ply_limit);
        if (r > 0) return r;
        if (long_pn_out >= threshold) return 0;
        // Every sweep leaves each check at or above t, so the threshold always moves on.
        t = (long_pn_out > t ? long_pn_out : t) + 1;
    }
}

namespace {

// The root's first-move restriction, for one search and on every way out of it.
class root_only_scope {
  public:
    explicit root_only_scope(const move_pair& first) {
        tsume_root_only = 1;
        tsume_root_only_from = static_cast<std::uint8_t>(
            is_hand_slot(first.from) ? kind_of(cur_board[first.from]) : first.from);
        tsume_root_only_to = first.to;
    }
    ~root_only_scope() {
        tsume_root_only = 0;
        tsume_root_only_from = 0;
        tsume_root_only_to = 0;
    }
    root_only_scope(const root_only_scope&) = delete;
    root_only_scope& operator=(const root_only_scope&) = delete;
};

}  // namespace

int tsume_long_search_first_move(int side, int mode, int time_ms, int ply_limit,
                                 const move_pair& first) {
    const root_only_scope only(first);
    return tsume_long_search(side, mode, time_ms, ply_limit);
}

int tsume_long_search(int side, int mode, int time_ms, int ply_limit) {
    const int start = cur_ply;
    tsume_root_ply = tsume_base_ply = start;
    long_mode = mode;
    int r = 0;
    try {
        long_start_tick = platform::monotonic_ms();
        long_time_limit = time_ms;
        // The limit holds for the line's extraction and verification after the proof too.
        const tsume_deadline_scope deadline(long_start_tick, time_ms);
        for (tsume_root_check& rc : tsume_root_checks) rc.from = 0;
        mate_hash_key0 = tsume_current_key();
        tsume_verify_state = 0;
        tsume_path_dep = 0;
        long_set_sides(side);
        tsume_want_solution = tsume_mode;
        count_hands();
        tsume_hint[start] = {};
        r = long_or_node(0, side, long_pn_disproven, ply_limit);
        if (r > 0) r -= cur_ply;
        if (tsume_want_solution == tsume_mode_kind::solution_wanted && r > 0) {
            const move_pair first = cur_move;
            const int saved_root = tsume_root_ply;
            int length = r;
            const int x = tsume_extract_solution(side, length, first.from, first.to);
            tsume_root_ply = saved_root;
            cur_ply = start;
            // The extraction leaves the line's first move in cur_move.
            r = x > 0 ? x : tsume_no_line;
        }
        if (r == -1) r = tsume_no_mate;
    } catch (...) {
        // Whatever leaves the search or the extraction (a verification time-out included)
        // ends here as a result code, with ply 0 as it was.
        r = tsume_unwind_caught(start);
    }
    cur_ply = start;
    refresh_cur_pointers();
    return r;
}

}  // namespace quendo
