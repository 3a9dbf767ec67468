/*
 * Runs the attacker's half of the mate search and the deepening loop around it. A node first asks
 * the tables, then generates its checks, sorts them by the counts kept from an earlier iteration
 * and tries them one by one through ordered_and_node. Its own result and merged counts go back
 * into the table for the next, deeper pass. A mate is returned as an absolute ply, 0 means none
 * within the depth and -1 none at all. cur_move carries the mating move or the refutation upwards,
 * so it must be read before another search overwrites it.
 */
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "search/engine_flags.h"
#include "tsume/check_order.h"
#include "tsume/defence_gen.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_nodes.h"
#include "tsume/path_keys.h"
#include "tsume/short_search.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

using namespace ordered;

int ordered_search_running = 0;

namespace {

// The ply whose list the running ordered search made at its root (-1: none yet).
int root_list_ply = -1;

// Promoting checks whose defender's entry showed a refutation on their destination, with
// the p of that entry: the plain form of the same move is no better.
struct promo_memo {
    int count = 0;
    int from[32], target[32], p[32];
    void add(int f, int t, int pc) {
        // When the memo is full, further entries are dropped; the plain twin then simply gets its
        // own probe.
        if (count < 32) {
            from[count] = f;
            target[count] = t;
            p[count++] = pc;
        }
    }
    int find(int f, int to) const {
        for (int i = 0; i < count; ++i)
            if (from[i] == f && target[i] == target_of(to)) return i;
        return -1;
    }
};

// After a pawn drop refuted by a capture on its square, only knight and bishop drops are
// still tried there; in the game search a refuted lance drop also bars rook drops.
struct drop_bars {
    int pawn_square = 0;
    int lance_count = 0;
    int lance_squares[16] = {};
    bool skips(int from, int to) const {
        if (!is_drop_from(from)) return false;
        // A drop's from is a hand slot that cur_board also covers, so the dropped kind is read
        // like that of a board piece.
        const int kind = cur_board[from] & 7;
        const int t = target_of(to);
        if (t == pawn_square && kind != kind_knight && kind != kind_bishop) return true;
        if (kind != kind_rook || !engine_thinking) return false;
        for (int i = 0; i < lance_count; ++i)
            if (lance_squares[i] == t) return true;
        return false;
    }
    void lance_refuted(int t) {
        if (lance_count < 16) lance_squares[lance_count++] = t;
    }
};

int answer(mate_counts& counts, int p, int q, int r) {
    counts = {p, q};
    return r;
}

}  // namespace

int ordered_or_node(int A, int d, int m, mate_counts& counts) {
    const int p = cur_ply;
    const int D = opponent_of(A);
    // The attacker is to move at every second ply, so this polls at every other attacker node
    // whatever the parity of the root: plies 0, 4, 8 or plies 1, 5, 9.
    if ((p % 4 == 0 || p % 4 == 1) && d != 1 && tsume_poll_abort()) tsume_jump_to(-1);
    if (p >= max_ply || d < 1) return answer(counts, 1, 1, 0);

    bool hash_entry = false;
    bool visited = false;
    move2 first{};
    if (const ordered_hash_entry* e = ordered_probe_or(A)) {
        hash_entry = true;
        if (e->result < 0) {
            if (e->result == ordered_no_mate) return answer(counts, e->p, e->q, -1);
            // A failure answers only for depths it has covered: a stored -7 settles depth 5, while
            // at depth 9 it merely shows that the children may have counts.
            if (-e->result >= d) {
                // Passes the path dependence on, so that the nodes above, which compare this
                // counter before and after, mark their own failures too.
                if (e->to & 1) ++tsume_path_dep;
                return answer(counts, e->p, e->q, 0);
            }
            visited = true;
        } else {
            const int w = e->result;
            const move2 mv{move_from_of_table(A, e->from), e->to};
            // When a solution is wanted, a mate longer than depth - 2 only supplies the first move
            // to search. At depth 7 a stored length of 5 is returned at once, but 7 is searched
            // again; length 1 is always taken.
            if (tsume_mode == tsume_mode_kind::solution_wanted && w > d - 2 && w != 1 &&
                tsume_want_solution == tsume_mode_kind::solution_wanted) {
                first = mv;
                visited = true;
            } else {
                set_cur_move(mv.from, mv.to);
                return answer(counts, 0, 255, p + w);
            }
        }
    }
    if (tsume_want_solution == tsume_mode_kind::solution_wanted && !first.from) {
        if (const kai_node* n = kai_hash_lookup(A)) {
            const move2 mv{move_from_of_table(A, n->from), n->to};
            // A stored from of 1 to 7 is a dropped kind and is usable only if it translates to a
            // slot of the hand.
            const bool usable = !(n->from >= 1 && n->from <= 7) || is_drop_from(mv.from);
            if (usable) {
                const int w = n->value;
                if (tsume_mode == tsume_mode_kind::solution_wanted && !(w <= d - 2 || w == 1)) {
                    first = mv;
                } else {
                    set_cur_move(mv.from, mv.to);
                    return answer(counts, 0, 255, p + w);
                }
            }
        }
    }
    // Answers 0 and not -1, and stores nothing, because the failure belongs to this path and not
    // to the position. The key is pushed after the test, so the test sees the earlier nodes only.
    if (path_is_repetition(A)) return answer(counts, 255, 0, 0);
    path_push_key(A);
    // Passing depth 1 leaves out the stop poll, already done above, and checks just the time
    // limit.
    poll_and_clocks(1);

    if (!hash_entry && tsume_cannot_mate(A)) {
        ordered_store_or(A, ordered_no_mate, 0, 0, 255, 0);
        if (p == tsume_root_ply) cur_movlist().count = 0;
        return answer(counts, 255, 0, -1);
    }

    const bool root = p == tsume_root_ply;
    // A map built by the caller serves only the first pass; later iterations rebuild it.
    if (!(root && tsume_search_mode == 1 && d == 1)) build_attack_map_raw();

    const int dep_before_gen = tsume_path_dep;
    int n;
    if (root) {
        // Outside normal play the root's list is made once and kept, so its order and the
        // priorities set to 0 for checks refuted for good carry over to deeper iterations.
        if (d == 1 || normal_play || root_list_ply != p) {
            n = oute_gen_ordered(A, oute_all);
            root_list_ply = p;
        } else {
            n = cur_movlist().count;
        }
    } else {
        n = oute_gen_ordered(A, d == 1 ? oute_mate_in_1 : d == 3 ? oute_three : oute_all);
    }
    if (tsume_path_dep != dep_before_gen) path_push_key_dep(A);

    // Counts are read only where nothing else decides the order: no stored mate to search
    // first, no hint for the ply, no pawn-interposition hint, and not at depth 1.
    bool collect = false;
    if (n > 0 && !first.from && !tsume_verify_state && !tsume_hint[p].from) {
        if (root && d > 13) {
            tsume_root_refuted_first();
            collect = visited;
        } else if (d != 1 && !hint_pawn_interpose(A)) {
            collect = visited;
        }
    }

    if (n <= 0 || cur_movlist().count == 0) {
        ordered_store_or(A, ordered_no_mate, 0, 0, 255, 0);
        return answer(counts, 255, 0, -1);
    }

    movlist_t& list = cur_movlist();
    tsume_order_checks(A, d, first.from, first.to);

    // Both arrays run parallel to the list and must be reordered with it; 1 and 1 stand for a
    // check about which nothing is known.
    int cp[movlist_capacity], cq[movlist_capacity];
    for (int i = 0; i < list.count; ++i) cp[i] = cq[i] = 1;

    if (collect) {
        // The count pass: each check's defender entry, read on the key alone.
        promo_memo promos;
        int min_p = 255, sum_q = 0, mated = -1, mated_length = 0;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry e = list.entry[i];
            const int kind = is_drop_from(e.from) ? (cur_board[e.from] & 7) : 0;
            int pi = 1, qi = 1;
            // Finds a twin only if the promoting form stood earlier in the list; its p is then
            // used without a probe.
            const int twin = promotes(e.to) ? -1 : promos.find(e.from, e.to);
            if (root && tsume_exclude_on &&
                (e.priority == 0 || tsume_excluded_match(e.from, e.to, kind))) {
            } else if (twin >= 0) {
                pi = promos.p[twin];
            } else {
                // The braces matter: the destructor restores the key and tallies before the next
                // check is read.
                key_move made(e.from, e.to);
                if (const ordered_hash_entry* c = ordered_probe_and(D)) {
                    pi = c->p;
                    qi = c->q;
                    if (c->result > 0 && pi == 0 && mated < 0) {
                        mated = i;
                        mated_length = c->result;
                    }
                    if (promotes(e.to) && c->result < 0 && c->from &&
                        target_of(c->to) == target_of(e.to) && pi > 0)
                        promos.add(e.from, target_of(e.to), pi);
                }
            }
            cp[i] = pi;
            cq[i] = qi;
            if (pi < min_p) min_p = pi;
            sum_q = add_capped(sum_q, qi);
            if (min_p == 0) break;
        }
        // A child already stored as mated settles the node without a search, and the move is
        // recorded as after a searched mate.
        if (mated >= 0) {
            const movlist_entry e = list.entry[mated];
            set_cur_move(e.from, e.to);
            if (tsume_want_solution == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(A, e.from, e.to, mated_length);
            ordered_store_or(A, mated_length, e.from, e.to, 0, 255);
            if (mate_result_store_on) mate_result_store(A, mated_length, e.from, e.to);
            return answer(counts, 0, 254, p + mated_length);
        }
        // The smallest p comes first, the check that looks nearest to a mate.
        sort_by_count(cp, cq);
    }

    const int dep_start = tsume_path_dep;
    // Starts as a proven failure; one child that answers 0 lowers the claim to no mate within this
    // depth.
    int result = -1;
    capture_memo remembered;
    drop_bars bars;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (root && d == 1 && i < 128) {
            tsume_root_checks[i].from = e.from;
            tsume_root_checks[i].to = e.to;
        }
        // Not searched, so the node cannot claim a proof and its result becomes 0. At depth 1 the
        // counts 3 and 1 leave the check open; deeper, 255 and 0 treat it as refuted.
        if (e.priority == 0) {
            result = 0;
            cp[i] = d == 1 ? 3 : 255;
            cq[i] = d == 1 ? 1 : 0;
            continue;
        }
        const int kind = is_drop_from(e.from) ? (cur_board[e.from] & 7) : 0;
        // These skips leave the result alone, so a node whose other checks all fail for good still
        // answers -1.
        if (remembered.has(e.from, e.to) || bars.skips(e.from, e.to) ||
            (root && tsume_exclude_on && tsume_excluded_match(e.from, e.to, kind)) ||
            (root && tsume_root_only && !tsume_root_only_match(e.from, e.to, kind))) {
            cp[i] = 255;
            cq[i] = 0;
            continue;
        }
        // Has to precede try_line_move, which takes the move to make from this line entry.
        write_line(e.from, e.to, e.tag);
        if (!normal_play && !tsume_verify_state) {
            if (d <= 10 && root)
                show_mate_search_progress(0, d, e.from, e.to, 1);
            else if (d > 10 && p - tsume_root_ply <= 2)
                show_mate_search_progress(0, root ? d : d + (p - tsume_root_ply), e.from, e.to, 3);
        }
        const int dep_before = tsume_path_dep;
        mate_counts child;
        const int r = try_line_move([&] { return ordered_and_node(D, d, m, i, child); });
        cp[i] = child.p;
        cq[i] = child.q;
        if (r > 0) {
            // Set again because the search below has left its own move in cur_move.
            set_cur_move(e.from, e.to);
            if (tsume_want_solution == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(A, e.from, e.to, r - p);
            // Stored as a length, not a ply, so it holds wherever the position recurs: ply 9 found
            // at ply 4 is stored as 5, and a hit at ply 6 answers 11.
            ordered_store_or(A, r - p, e.from, e.to, 0, 255);
            if (mate_result_store_on) mate_result_store(A, r - p, e.from, e.to);
            return answer(counts, 0, 255, r);
        }
        if (r == 0)
            result = 0;
        else if (root)
            list.entry[i].priority = 0;
        // On a failure cur_move holds the defender's reply; it is copied before the next check is
        // searched.
        const move2 refutation{cur_move.from, cur_move.to};
        if (root && i < 128) {
            tsume_root_checks[i].refute_from = static_cast<std::uint8_t>(refutation.from);
            tsume_root_checks[i].refute_to = static_cast<std::uint8_t>(refutation.to);
        }
        // Four bits are kept for a board piece, so that a promoted one does not pass for a pawn,
        // bishop or rook below.
        const int k = is_drop_from(e.from) ? kind : (cur_board[e.from] & 15);
        const bool lands = target_of(refutation.to) == target_of(e.to);
        // A promoted pawn, bishop or rook keeps all the moves of its plain form, so if promoting
        // fails the plain move fails too. That does not hold for the other kinds, nor is it relied
        // on when the failure depended on the path.
        const bool twin_fails = tsume_path_dep == dep_before && promotes(e.to) &&
                                !is_drop_from(e.from) &&
                                (k == kind_pawn || k == kind_bishop || k == kind_rook);
        if (lands || twin_fails) remembered.add(e.from, e.to);
        if (lands && is_drop_from(e.from)) {
            if (kind == kind_pawn) bars.pawn_square = target_of(e.to);
            if (kind == kind_lance) bars.lance_refuted(target_of(e.to));
        }
    }
    // One mating check is enough, so p is the minimum, but every check must be refuted, so q is
    // the capped sum. Children with 3 and 2, 1 and 4, 255 and 0 give p 1 and q 6.
    int min_p = 255, sum_q = 0;
    for (int i = 0; i < list.count; ++i) {
        if (cp[i] < min_p) min_p = cp[i];
        sum_q = add_capped(sum_q, cq[i]);
    }
    if (!tsume_verify_state) {
        if (result == -1)
            ordered_store_or(A, ordered_no_mate, 0, 0, 255, 0);
        else
            ordered_store_or(A, -d, 0, tsume_path_dep != dep_start ? 1 : 0, min_p, sum_q);
    }
    return answer(counts, min_p, sum_q, result);
}

int tsume_ordered_search(int A, int mode, int N, int T) {
    const int start = cur_ply;
    tsume_root_ply = tsume_base_ply = start;
    tsume_search_mode = mode;
    root_list_ply = -1;
    tsume_forget_root_list();
    int r = 0;
    // The running flag and cur_ply go back on every way out, a stop included.
    struct restore_ply {
        int ply;
        ~restore_ply() {
            ordered_search_running = 0;
            cur_ply = ply;
            refresh_cur_pointers();
        }
    } restore{start};
    ordered_search_running = 1;
    try {
        tsume_start_clock();
        tsume_time_limit = T;
        tsume_root_checks.fill({});
        tsume_path_dep = 0;
        tsume_attacker = side_index(A);
        tsume_defender = 1 - tsume_attacker;
        refresh_cur_pointers();
        tsume_own_king = cur_piece_list[king_slot(A)];
        if (!is_board_square(tsume_own_king)) tsume_own_king = 0;
        tsume_want_solution = tsume_mode;
        count_hands();
        tsume_hint[start] = {};
        int last_depth = 1;
        // The attacker makes both the first and the last move of a mate, so only odd depths are
        // tried: a limit of 6 searches 1, 3 and 5.
        for (int d = 1; d <= N; d += 2) {
            last_depth = d;
            mate_counts counts;
            r = ordered_or_node(A, d, 0, counts);
            if (r != 0) break;
        }
        if (r > 0) {
            r -= start;
            if (tsume_want_solution == tsume_mode_kind::solution_wanted && r > 0) {
                // Copied before tsume_shorten runs; if that returns nothing positive, the length
                // already found stands.
                const move_pair first = cur_move;
                const int s = tsume_shorten(A, r, first.from, first.to, last_depth);
                if (s > 0) r = s;
            }
        }
        // To the caller -1 means a stop, so the proven failure gets its own code here. A real stop
        // arrives through the catch below and skips this line.
        if (r == -1) r = tsume_no_mate;
    } catch (...) {
        r = tsume_unwind_caught(start);
    }
    return r;
}

}  // namespace quendo
