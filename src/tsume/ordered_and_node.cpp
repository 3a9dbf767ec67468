/*
 * Searches the defender's node of the ordered mate search: it looks for one defence that avoids
 * mate, and if each one loses, reports the latest mate. The table is asked first, then the stored
 * escape, king moves and captures, and finally interpositions are tried, each handing the position
 * to ordered_or_node with two plies less depth. The first defence that holds is stored and
 * returned at once. Results travel as absolute plies, while the table keeps lengths relative to
 * the node, so each store and probe converts between them.
 */
#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "tsume/check_line.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/interpose_defences.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_nodes.h"
#include "tsume/path_keys.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

using namespace ordered;

namespace {

// Mode 2 is handed down the tree; mode 1 holds for this node alone and becomes 0 below.
int mode_below(int m) {
    return m == 2 ? 2 : 0;
}

int answer(mate_counts& counts, int p, int q, int r) {
    counts = {p, q};
    return r;
}

// What is known of the defences that lost so far. best is the latest ply of mate, starting at the
// node's own ply, and longest is the longest mate after a defence, -1 before the first.
struct and_state {
    int D = 0, A = 0, d = 0, m = 0, p = 0, K = 0;
    int best = 0;
    int longest = -1;
    bool want = false;
    int recorded = 0;
    move2 record[160];

    // With p = 4, a mate at ply 8 gives longest = 8 - 4 - 1 = 3. A new longest mate empties the
    // record before its move is added; later moves are appended whatever their length, so lengths
    // 3, 5, 3 leave the last two.
    void lost(int r, int from, int to) {
        if (r > best) best = r;
        if (r - p - 1 > longest) {
            longest = r - p - 1;
            if (want) recorded = 0;
        }
        if (want && recorded < 160) record[recorded++] = {from, to};
    }
    void store() const {
        for (int i = 0; i < recorded; ++i) kai_hash_add_move(D, record[i].from, record[i].to);
    }
};

}  // namespace

// Returns the ply of the mate when positive, 0 when no mate was found within the depth, and -1
// when none exists. counts receives 0 and 255 for a mate, 255 and 0 for a proven escape, and 1 and
// 1 where the search gives up undecided.
int ordered_and_node(int D, int d, int m, int, mate_counts& counts) {
    const int p = cur_ply;
    const int A = opponent_of(D);
    and_state st;
    st.D = D;
    st.A = A;
    st.d = d;
    st.m = m;
    st.p = p;
    st.best = p;
    st.want = tsume_want_solution == tsume_mode_kind::solution_wanted;

    bool visited = false;
    move2 hash_escape{};
    if (const ordered_hash_entry* e = ordered_probe_and(D)) {
        if (e->result > 0) {
            // Undoes the conversion made when storing: a mate at ply 8 seen from ply 4 is kept as
            // 5 and read back as 4 + 5 - 1 = 8.
            const int w = e->result;
            if (w < d || (m == 1 && w == d)) return answer(counts, 0, 255, p + w - 1);
        } else {
            const move2 esc{move_from_of_table(D, e->from), e->to};
            // A stored origin of 1..7 is a dropped kind. If it does not convert to a drop origin
            // for the defender now, the entry is ignored.
            const bool drop_ok = !(e->from >= 1 && e->from <= 7) || is_drop_from(esc.from);
            if (drop_ok) {
                // With d = 5, a failure stored as -7 answers, while -3 was searched less deeply
                // and merely supplies the move to try first. Reusing a path-dependent failure
                // bumps the counter, so that nodes above mark their own entries too.
                if (-e->result >= d || e->result == ordered_no_mate) {
                    set_cur_move(esc.from, esc.to);
                    if (e->path & 1) ++tsume_path_dep;
                    return answer(counts, e->p, e->q, e->result == ordered_no_mate ? -1 : 0);
                }
                hash_escape = esc;
                visited = true;
            }
        }
    }
    path_push_key(D);
    if (p >= max_ply) return answer(counts, 1, 1, 0);

    // With one ply left it is enough to know whether the check can be escaped; no move is
    // searched.
    if (d == 1 && m != 2) {
        const escape_clock_scope clock([] { poll_and_clocks(1); });
        if (can_escape_check(D)) return answer(counts, 1, 1, 0);
        if (st.want) kai_hash_add_move(D, 0, 0);
        // Ply 0 is reported as 1, because a result of 0 would read as no mate.
        return answer(counts, 0, 255, p ? p : 1);
    }

    refresh_cur_pointers();
    if (hash_escape.from) {
        // The stored move is tested against the board before it is played: its origin must hold a
        // defender's piece and the move must be legal.
        const int c = cur_board[hash_escape.from];
        const bool possible = is_piece(c) && owner_of(c) == D;
        if (possible && check_move(hash_escape.from, hash_escape.to, D) == move_legal) {
            write_line(hash_escape.from, hash_escape.to, 0);
            // Comparing the counter before and after the search shows whether the result below
            // relied on a path-dependent failure, which is stored with the entry.
            const int dep = tsume_path_dep;
            mate_counts child;
            const int r =
                try_line_move([&] { return ordered_or_node(A, d - 2, mode_below(m), child); });
            if (r <= 0) {
                ordered_store_and(D, -d, hash_escape.from, hash_escape.to,
                                  tsume_path_dep != dep ? 1 : 0, child.p, child.q);
                set_cur_move(hash_escape.from, hash_escape.to);
                return answer(counts, child.p, child.q, r);
            }
            st.lost(r, hash_escape.from, hash_escape.to);
        } else {
            // Forgotten, so that the main loop does not skip a move that was never searched.
            hash_escape = {};
        }
    }

    // The checker, from the tag of the check that led here.
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    st.K = K;
    bool double_check = false;
    const int C = checker_of_line(K, A, double_check);

    movlist_t& list = cur_movlist();
    king_moves_and_captures(K, D, C, double_check);
    if (p + 1 <= tsume_max_ply) tsume_hint[p + 1] = {};

    // Neither a capture nor an interposition answers a double check, so an empty list is already
    // mate, stored with length 1.
    if (list.count == 0 && double_check) {
        if (st.want) kai_hash_add_move(D, 0, 0);
        ordered_store_and(D, 1, 0, 0, 0, 0, 255);
        return answer(counts, 0, 255, p);
    }

    // Defences not yet looked at count as 1 and 1, so they still weigh in the sums formed when
    // another defence holds.
    int cp[movlist_capacity], cq[movlist_capacity];
    for (int i = 0; i < list.count; ++i) cp[i] = cq[i] = 1;
    capture_memo remembered;

    if (visited) {
        // The count pass over the king moves and captures, read on the key alone. A mate
        // the tables know counts as a searched defence that lost.
        int min_q = 255, proven = -1;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry e = list.entry[i];
            int pi = 1, qi = 1;
            if (remembered.has(e.from, e.to)) {
                // The values of a lost defence: nothing added to the sum, and 254, which leaves
                // the minimum to the others.
                pi = 0;
                qi = 254;
            } else {
                key_move made(e.from, e.to);
                int mate_length = 0, mate_to = 0;
                if (st.want) {
                    if (const kai_node* n = kai_hash_lookup(A)) {
                        mate_length = n->value;
                        mate_to = n->to;
                        pi = 0;
                        qi = 254;
                    }
                }
                if (!mate_length) {
                    if (const ordered_hash_entry* c = ordered_probe_or(A)) {
                        pi = c->p;
                        qi = c->q;
                        // Only a mate counts as known lost; a failure is never 0 here.
                        if (c->result <= 0 && pi == 0) pi = 1;
                        if (c->result > 0) {
                            mate_length = c->result;
                            mate_to = c->to;
                            pi = 0;
                        }
                    }
                }
                if (mate_length) {
                    // The child stands at ply p + 1, so its mate in 3 below ply 4 ends at ply 8.
                    st.lost(p + 1 + mate_length, e.from, e.to);
                    // The mating move lands where the defence went, so this pair is remembered;
                    // moves the memo recognises are passed over later without a search.
                    if (target_of(mate_to) == target_of(e.to)) remembered.add(e.from, e.to);
                }
            }
            cp[i] = pi;
            cq[i] = qi;
            if (qi < min_q) {
                min_q = qi;
                proven = i;
            }
            if (min_q == 0) break;
        }
        // One child with a second count of 0 is enough, since the defender needs a single escape.
        // It is stored without a depth limit.
        if (min_q == 0) {
            // An escape proven for good: the move whose entry proved it.
            const movlist_entry e = list.entry[proven];
            ordered_store_and(D, ordered_no_mate, e.from, e.to, 0, 255, 0);
            set_cur_move(e.from, e.to);
            return answer(counts, 255, 0, -1);
        }
        // Both arrays go along, as the loop below still reads cp[i] and cq[i] as the counts of
        // list.entry[i].
        sort_by_count(cq, cp);
    }

    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (hash_escape.from && e.from == hash_escape.from && e.to == hash_escape.to) continue;
        // Known mates were counted in the pass and are not searched again.
        if (visited && cp[i] == 0 && !remembered.has(e.from, e.to)) continue;
        if (remembered.has(e.from, e.to)) {
            if (st.want) list.entry[i].priority = 0;
            cp[i] = 0;
            cq[i] = 254;
            continue;
        }
        write_line(e.from, e.to, 0);
        const int dep = tsume_path_dep;
        mate_counts child;
        const int r =
            try_line_move([&] { return ordered_or_node(A, d - 2, mode_below(m), child); });
        cp[i] = child.p;
        cq[i] = child.q;
        if (r <= 0) {
            // First counts are added, since the attacker must refute every defence; of the second
            // the smallest is taken. Firsts of 3, 1, 1 and seconds of 2, 1, 1 give 5 and 1.
            int sum_p = 0, min_q = 255;
            for (int j = 0; j < list.count; ++j) {
                sum_p = add_capped(sum_p, cp[j]);
                if (cq[j] < min_q) min_q = cq[j];
            }
            ordered_store_and(D, -d, e.from, e.to, tsume_path_dep != dep ? 1 : 0, sum_p, min_q);
            set_cur_move(e.from, e.to);
            return answer(counts, sum_p, min_q, r);
        }
        st.lost(r, e.from, e.to);
        // After a lost defence cur_move holds the attacker's answer; if it went to the square of
        // the defence, the pair is remembered as in the count pass.
        if (target_of(cur_move.to) == target_of(e.to)) remembered.add(e.from, e.to);
    }

    // Each king move has lost and interposing cannot help, so the latest mate is final.
    if (double_check) {
        if (st.want) kai_hash_add_list(D);
        ordered_store_and(D, st.best - p + 1, 0, 0, 0, 0, 255);
        return answer(counts, 0, 255, st.best);
    }

    // Interpositions against a single check from a distance.
    if (p >= max_ply - 1) return answer(counts, 1, 1, 0);
    int squares[8];
    // Eight places suffice: on a nine-square line at most seven squares lie between king and
    // checker. Without a checker square there is nothing to interpose on.
    const int nsq = C ? interposition_squares(K, C, squares) : 0;
    const int Di = side_index(D);
    if (nsq > 0 && hand_total(Di) > 0 && hint_drop_defence(D, d, C, squares, nsq)) {
        // The drop that held where the checker stood farther off is tried first.
        const move2 h{cur_move.from, cur_move.to};
        if (check_move(h.from, h.to, D) == move_legal &&
            drops_may_help(target_of(h.to), D, A, st.longest)) {
            refresh_cur_pointers();
            const int piece = cur_board[h.from];
            tsume_line[p] = {static_cast<std::uint8_t>(h.from), static_cast<std::uint8_t>(h.to),
                             static_cast<std::uint8_t>(piece), 0, 0};
            const int dep = tsume_path_dep;
            mate_counts child;
            const int r = try_line_move([&] { return ordered_or_node(A, d - 2, m, child); });
            if (r <= 0) {
                ordered_store_and(D, -d, h.from, h.to, tsume_path_dep != dep ? 1 : 0, child.p,
                                  child.q);
                set_cur_move(h.from, h.to);
                return answer(counts, child.p, child.q, r);
            }
        }
    }
    // The ordered search's side of the shared interposition loop: its child node answers
    // counts, and an interposition that holds is stored with them.
    struct interposition_node {
        const and_state& st;
        mate_counts& counts;
        mate_counts child{};
        bool drops_may_help(int S) { return quendo::drops_may_help(S, st.D, st.A, st.longest); }
        bool interpose_may_help(int S) {
            return quendo::interpose_may_help(S, st.D, st.A, st.longest);
        }
        // The counts are reset for each interposition, so the held functions report those of the
        // last one searched.
        int search(int, int) {
            child = {};
            return try_line_move(
                [&] { return ordered_or_node(st.A, st.d - 2, mode_below(st.m), child); });
        }
        // Stores the drop as a failure at this node's depth and leaves it in cur_move for the
        // caller.
        int held_drop(int slot, int S, bool path_changed, int r) {
            ordered_store_and(st.D, -st.d, slot, S, path_changed ? 1 : 0, child.p, child.q);
            set_cur_move(slot, S);
            return answer(counts, child.p, child.q, r);
        }
        int held_move(int r) { return answer(counts, child.p, child.q, r); }
    };
    interposition_node node{st, counts};
    // A value means an interposition held and is the node's result; otherwise the search goes on
    // to record the mate.
    if (const auto held = interpose_defences(st, remembered, hash_escape, squares, nsq, C, node))
        return *held;

    ordered_store_and(D, st.best - p + 1, 0, 0, 0, 0, 255);
    if (st.want) {
        // best still equal to p means no defence delayed the mate, so an empty move is recorded;
        // otherwise the recorded defences are written.
        if (st.best == p)
            kai_hash_add_move(D, 0, 0);
        else
            st.store();
    }
    return answer(counts, 0, 255, st.best);
}

}  // namespace quendo
