// The defender's nodes of the proof-number search: king steps, captures of the checker and
// the interpositions worth offering at once are children with their own numbers; the other
// interpositions are tried square by square once every child is mated, each charged by the
// squares left between king and checker, and skipped when the attacker simply takes the
// piece and mates as quickly (無駄合).
#include <array>
#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "tsume/check_line.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/pn_and_support.h"
#include "tsume/pn_common.h"
#include "tsume/pn_search.h"
#include "tsume/pn_shared.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

using namespace pn_detail;

namespace {

// The attacker's numbers at the position after the defence (made on the next ply): from the
// solution table or pn_hash; a proof sets `mate` and the mating reply's square.
void scan_child(pn_child& c, int ply_limit, int& reply_to) {
    const int A = pn_attacker;
    const bool verifying = tsume_verify_state != 0;
    guarded_play play(c.from, c.to, 0);
    const int q = cur_ply;
    int from = 0, to = 0, distance = 0;
    reply_to = 0;
    // While verifying, a solution longer than ply_limit is refused here and the child falls
    // through to the pn_hash probe.
    if (tsume_want_solution == tsume_mode_kind::solution_wanted &&
        kai_mate_here(A, from, to, distance) && !(verifying && distance > ply_limit)) {
        c.pn = pn_proven;
        c.dn = pn_infinite_dn;
        // Mates are kept as absolute plies: with q at 8 and a distance of 5, the mate falls on ply
        // 13.
        c.mate = q + distance;
        reply_to = to;
    } else if (const pn_hash_entry* h = pn_hash_probe(A)) {
        const int d = h->flags & pn_flag_distance;
        // A stored origin of 1 to 7 is usable only if it converts to a hand slot, 100 or above.
        // Otherwise the proof is ignored and the child keeps its starting numbers.
        const int kind_ok =
            !(h->from >= 1 && h->from <= 7) || move_from_of_table(A, h->from) >= 100;
        if (h->pn == pn_proven) {
            if (kind_ok && !(verifying && d > ply_limit)) {
                c.pn = pn_proven;
                c.dn = pn_infinite_dn;
                c.mate = q + d;
                reply_to = h->to;
            }
        } else if (h->pn >= pn_disproven || h->dn == 0) {
            // Either sign of a disproof is normalised to the same pair, so the caller needs to
            // test only dn == 0.
            c.pn = pn_disproven;
            c.dn = 0;
        } else {
            c.pn = h->pn;
            c.dn = h->dn;
        }
    }
}

// The defences met, for the solution table.
struct defence_list {
    int count = 0;
    move_pair moves[200];
    void add(int from, int to) {
        if (count < 200)
            moves[count++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    }
};

// The other promotion form of a move (same origin, same square).
bool twin_of(const pn_child& a, int from, int to) {
    return a.from == from && target_of(a.to) == target_of(to) && a.to != to;
}

// The first kind among pawn, lance and knight the defender holds and may put on the square.
int drop_kind_next_to_king(int Di, int D, int S) {
    for (int kind : {kind_pawn, kind_lance, kind_knight})
        if (hand_count(Di, kind) && can_place_piece(kind, S, D)) return kind;
    return 0;
}

}  // namespace

// On entry pn and dn are the thresholds, on exit the node's numbers. A positive result is the ply
// on which the mate is complete and -1 is a disproof. With 0 the caller must read pn and dn, which
// may still say disproven; some 0 returns leave them as they came in.
int pn_and_node(int futility, int& pn, int& dn, int ply_limit) {
    const bool hinted = pn_check_priority >= 254;
    if (ply_limit < 1) return 0;
    const int p = cur_ply;
    const int D = pn_defender;
    const int A = pn_attacker;
    const int Di = side_index(D);
    const int Ai = side_index(A);
    const bool verifying = tsume_verify_state != 0;
    const bool want = tsume_want_solution == tsume_mode_kind::solution_wanted && futility == 0;
    const int threshold_pn = pn;
    const int threshold_dn = dn;

    move_pair remembered{};
    bool has_entry = false;
    bool stored_max = false;
    if (const pn_hash_entry* e = pn_hash_probe_defence(D)) {
        const int distance = e->flags & pn_flag_distance;
        if (e->pn == pn_proven) {
            // Verification needs the distance strictly below the limit, a futility search accepts
            // one equal to it, and an ordinary search takes a proof of any length.
            const bool usable =
                verifying ? distance < ply_limit : (futility == 0 || ply_limit >= distance);
            if (usable) {
                pn = pn_proven;
                dn = pn_infinite_dn;
                return p + distance - 1;
            }
        } else if (e->pn >= threshold_pn) {
            pn = e->pn;
            dn = e->pn >= pn_disproven ? 0 : e->dn;
            set_cur_move(move_from_of_table(D, e->from), e->to);
            return 0;
        } else {
            has_entry = true;
            // The flag was stored by an earlier visit that ended in fail with the maximum rule on,
            // so the rule resumes without a new transposition test.
            stored_max = (e->flags & pn_flag_max2) != 0;
            if (e->to) {
                remembered = {
                    static_cast<std::uint8_t>(e->from ? move_from_of_table(D, e->from) : 0), e->to};
            }
        }
    }
    path_record_push(D, threshold_pn);

    // The defences offered at once.
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    bool double_check = false;
    const int C = checker_of_line(K, A, double_check, pn_root_ply);
    // No capture or interposition answers two checkers at once. In double check k therefore stays
    // 0, which leaves king moves alone and switches off the whole interposition stage.
    const bool single = !double_check && C;
    int squares[8];
    const int k = single ? interposition_squares(K, C, squares) : 0;
    const int step = k > 0 ? step_between(K, C) : 0;

    movlist_t& list = cur_movlist();
    list.count = 0;
    tsume_king_escapes(K, D, C);
    if (single) {
        build_pin_lists();
        movlist_add_captures_of(K, D, C);
    }
    bool pawn_next_to_king = false;
    if (k > 0) {
        // A piece put next to the king that the attacker cannot take with a renewed check
        // from behind is a defence worth its own numbers.
        const int s0 = squares[0];
        if (pn_own_king) build_pin_lists();
        const int kind = drop_kind_next_to_king(Di, D, s0);
        sq_list guards;
        // The checker itself bears on this square, so a count of at most one means no other
        // attacking piece can take there.
        if (kind && attackers_of(s0, A, 2, guards) <= 1 && !checker_backed(C, step)) {
            const int slot = hand_slot(Di, kind);
            // Mating by a pawn drop is illegal in shogi, so such a drop is no defence.
            if (kind != kind_pawn || !pn_own_king || !is_pawn_drop_mate(slot, s0)) {
                movlist_add(slot, s0, 50);
                pawn_next_to_king = kind == kind_pawn;
            }
        }
        // Pawns on the squares the defender already guards: the attacker cannot take them
        // for free.
        if (hand_count(Di, kind_pawn)) {
            const int slot = hand_slot(Di, kind_pawn);
            // Runs from the checker's end towards the king and stops before index 0, which was
            // handled above.
            for (int i = k - 1; i >= 1; --i) {
                const int s = squares[i];
                if (pn_horse_shuffle_square(s)) break;
                sq_list own;
                if (!attackers_of(s, D, 1, own) || !can_place_piece(kind_pawn, s, D)) continue;
                if (pn_own_king && is_pawn_drop_mate(slot, s)) continue;
                movlist_add(slot, s, 50);
            }
        }
    }
    movlist_filter_sort();
    const int n = list.count;

    const escape_clock_scope clock(check_time);
    // An unproven entry shows that an earlier visit got past this test, so has_entry spares the
    // interposition check.
    const bool mated_now =
        n == 0 && (double_check || (single && !has_entry && !can_escape_by_interposing(D)));
    if (mated_now || (n == 0 && !C)) {
        // Distance 1 stands for a mate already on the board: the probe above turns it back into p
        // + 1 - 1 = p.
        pn_hash_store_defence(D, pn_proven, pn_infinite_dn, 0, 0, 1);
        if (want) kai_hash_add_move(D, 0, 0);
        pn = pn_proven;
        dn = pn_infinite_dn;
        set_cur_move(0, 0);
        return p;
    }
    // The line has run out of plies. The result is not stored, because it comes from the depth
    // reached and not from the position.
    if (p >= tsume_max_ply - 2) {
        cur_move.to = 0;
        pn = pn_disproven;
        dn = 0;
        return 0;
    }
    // No room is left for a defence and a reply. The thresholds go back unchanged, and the
    // futility test looks only for a positive result.
    if (futility && ply_limit <= 1) return 0;

    std::array<pn_child, movlist_capacity> child;
    for (int i = 0; i < n; ++i)
        child[i] = {list.entry[i].from, list.entry[i].to, 0, list.entry[i].priority};
    std::array<bool, movlist_capacity> skipped{};
    const int dep_start = tsume_path_dep;
    // If the counter moved since the node began, something below rested on a repetition of this
    // path, and the stored result is marked accordingly.
    auto path_flag = [&] { return tsume_path_dep != dep_start ? pn_flag_path : 0; };
    auto disproven = [&](int from, int to) {
        pn_hash_store_defence(D, pn_disproven, 0, from, to, path_flag());
        pn = pn_disproven;
        dn = 0;
        set_cur_move(from, to);
        return -1;
    };

    for (int i = 0; i < n; ++i) {
        if (skipped[i]) continue;
        int reply_to = 0;
        scan_child(child[i], ply_limit - 2, reply_to);
        // One defence that holds is enough to refute the mate, so the remaining children need no
        // look.
        if (child[i].dn == 0) return disproven(child[i].from, child[i].to);
        // If the attacker mates by taking the piece that just moved, its promotion no longer
        // matters, since a captured piece goes to hand unpromoted. The other form gets the same
        // mate and is not scanned.
        if (child[i].pn == pn_proven && reply_to && target_of(reply_to) == target_of(child[i].to))
            for (int j = 0; j < n; ++j)
                if (j != i && twin_of(child[i], child[j].from, child[j].to)) {
                    child[j].pn = pn_proven;
                    child[j].dn = pn_infinite_dn;
                    child[j].mate = child[i].mate;
                    skipped[j] = true;
                }
    }

    // Two king steps that meet again after the attacker's reply cost the larger of their
    // proof numbers, not the sum.
    bool max_mode = stored_max && n == 2;
    const bool transposition_test =
        n == 2 && !stored_max && threshold_pn > 3 && is_king(cur_board[child[0].from]) &&
        is_king(cur_board[child[1].from]) && cur_board[target_of(child[0].to)] == empty_code &&
        cur_board[target_of(child[1].to)] == empty_code;
    const movlist_t defences = list;

    // The attacker must answer all defences, so proof numbers add up while the smallest disproof
    // number counts. Ties go to the larger pn: children (3, 2), (5, 2) and (1, 7) give sum 9,
    // min_dn 2 and the second as best. When all children are proven, best stays -1.
    auto numbers = [&](long long& sum, int& min_dn, int& best) {
        sum = 0;
        min_dn = pn_infinite_dn;
        best = -1;
        for (int i = 0; i < n; ++i) {
            const pn_child& c = child[i];
            if (c.pn == pn_proven) continue;
            if (best < 0 || c.dn < min_dn || (c.dn == min_dn && c.pn > child[best].pn)) {
                min_dn = c.dn;
                best = i;
            }
            sum += c.pn;
        }
        // Two steps costing 4 and 6 then count as 6 instead of 10.
        if (max_mode) sum = std::max(child[0].pn, child[1].pn);
    };
    long long S = 0;
    int min_dn = pn_infinite_dn;
    int best = -1;
    numbers(S, min_dn, best);

    // What the interpositions may cost the attacker: the squares between king and checker
    // (a horse whose further squares the defender does not guard charges nothing).
    int m = k >= 2 ? k - 1 : k;
    if (k >= 2 && kind_of(cur_board[C]) == kind_horse) {
        bool guarded = false;
        for (int i = 1; i < k && !guarded; ++i) {
            sq_list own;
            guarded = attackers_of(squares[i], D, 1, own) > 0;
        }
        if (!guarded) m = 0;
    }
    // The charge is also bounded by the hand: with k = 4 and one piece held it is min(3, 2) = 2,
    // and with an empty hand at most 1.
    const int o = std::min(m, hand_total(Di) + 1);
    // While interpositions are still untried, one of them may refute the mate, so dn is reported
    // as 1 whatever the children say.
    auto out_dn = [&](int d) { return k > 0 ? 1 : d; };
    auto fail = [&](long long spn, int d, int from, int to, int extra_flags) {
        // With no move to name, the square next to the king is stored with origin 0, and the probe
        // on a later visit keeps it as the remembered square.
        if (!from && !to && k > 0) to = squares[0];
        pn = cap_pn(spn);
        dn = cap_dn(d);
        pn_hash_store_defence(D, pn, dn, from, to,
                              (ply_limit & pn_flag_distance) | path_flag() | extra_flags);
        set_cur_move(from, to);
        return 0;
    };

    // The untried interpositions are charged on top of the children before any search: S = 5 with
    // o = 2 already meets a threshold of 7. The loop below compares S alone.
    if (!(hinted && !futility) && o + S >= threshold_pn) {
        const int rf = best >= 0 ? child[best].from : remembered.from;
        const int rt = best >= 0 ? child[best].to : remembered.to;
        return fail(o + S, out_dn(min_dn), rf, rt, max_mode ? pn_flag_max2 : 0);
    }

    bool searched[2] = {false, false};
    while (best >= 0) {
        pn_child& c = child[best];
        // One above the child's known number lets the search return as soon as that number grows,
        // and the best child is then chosen afresh.
        int child_pn = c.pn + 1;
        int child_dn = c.dn;
        int r = 0;
        {
            guarded_play play(c.from, c.to, 0);
            r = pn_or_node(futility, child_pn, child_dn, ply_limit - 2);
        }
        // Taken at once, because cur_move is shared and the next search overwrites it with another
        // reply.
        const move_pair reply = cur_move;
        if (r > 0) {
            c.pn = pn_proven;
            c.dn = pn_infinite_dn;
            c.mate = r;
        } else if (r < 0 || child_pn >= pn_disproven || child_dn == 0) {
            return disproven(c.from, c.to);
        } else {
            c.pn = cap_pn(child_pn);
            c.dn = child_dn;
        }
        // The same reasoning as in the table scan, but here unproven numbers are copied too, and
        // only from the promoting form to the other.
        if (reply.from && target_of(reply.to) == target_of(c.to) && promotes(c.to))
            for (int j = 0; j < n; ++j)
                if (twin_of(c, child[j].from, child[j].to) && !promotes(child[j].to)) {
                    child[j].pn = c.pn;
                    child[j].dn = c.dn;
                    child[j].mate = c.mate;
                }
        if (transposition_test && !max_mode && best < 2) {
            searched[best] = true;
            // The test follows table entries for the replies and answers, so it waits until both
            // steps have been searched.
            if (searched[0] && searched[1]) {
                int pn0 = 0, pn1 = 0;
                // pn_transposition_key picks the defence by its index in the current list, so the
                // list is first restored to the order of child.
                list = defences;
                const std::uint32_t k0 = pn_transposition_key(0, pn0);
                const std::uint32_t k1 = k0 ? pn_transposition_key(1, pn1) : 0;
                // A key of 0 means the chain of stored moves broke off. Equal keys that are not 0
                // mean both steps lead to the same board.
                if (k0 && k0 == k1) max_mode = true;
            }
        }
        // Saved before numbers reassigns best, because a failure names the move just searched.
        const int searched_move = best;
        numbers(S, min_dn, best);
        if (best < 0) break;  // every defence offered at once is mated
        if (S >= threshold_pn) {
            const pn_child& sc = child[searched_move];
            return fail(S, out_dn(min_dn), sc.from, sc.to, max_mode ? pn_flag_max2 : 0);
        }
    }

    // Every defence offered at once is mated: now the interpositions, square by square.
    defence_list listed;
    // largest is an absolute ply, longest a length: from p = 8 a mate on ply 12 gives 12 and 3.
    // While longest is -1 no mate has been met, and a futility test accepts only an immediate
    // mate.
    int largest = p;
    int longest = -1;
    auto mated_at = [&](int r) {
        if (r > largest) largest = r;
        if (r - p - 1 > longest) longest = r - p - 1;
    };
    // The children's mates must be counted before the squares are tried, because the futility
    // tests measure against longest.
    for (int i = 0; i < n; ++i) {
        mated_at(child[i].mate);
        if (want) listed.add(child[i].from, child[i].to);
    }

    struct settled_twin {
        int from, to;
    };
    settled_twin twins[64];
    int twin_count = 0;
    auto is_twin = [&](int from, int to) {
        for (int t = 0; t < twin_count; ++t)
            if (twins[t].from == from && target_of(twins[t].to) == target_of(to) &&
                twins[t].to != to)
                return true;
        return false;
    };

    const int threshold = threshold_pn;
    // Leaves the child a threshold of at least 2 whenever the node has that much: with a threshold
    // of 10, an allowance of 12 is cut to 8.
    auto clamp_allowance = [&](int a) { return std::max(0, std::min(a, threshold - 2)); };
    for (int si = 0; si < k; ++si) {
        const int S0 = squares[si];
        // Searches have played and undone moves since the last refresh, and the board is read
        // next.
        refresh_cur_pointers();
        if (cur_board[S0] != empty_code) break;
        // Drops.
        const bool remembered_here =
            target_of(remembered.to) == S0 && is_drop_from(remembered.from);
        bool drops_go = hand_total(Di) > 0;
        // A remembered drop on this square goes straight to the full search while
        // tsume_futile_check is 0.
        if (drops_go && !(tsume_futile_check == 0 && remembered_here)) {
            const int test_threshold = threshold - clamp_allowance(k - si - 1);
            if (pn_futile_drop(S0, test_threshold, threshold_dn, longest) == 0) {
                drops_go = false;
                if (want) {
                    // Drops on this square may already be listed from the children, so they are
                    // removed before one marker stands for them all.
                    listed.count = kai_list_remove_drops_to(listed.count, listed.moves, S0);
                    listed.add(kai_marker9, S0);
                }
            }
        }
        // Both flags last for one square and are set only while engine_thinking. After the pawn
        // only knight and bishop are still tried; after the lance the rook is left out.
        bool pawn_flag = false, lance_flag = false;
        for (int kind = 1; kind <= 7 && drops_go; ++kind) {
            refresh_cur_pointers();
            if (!hand_count(Di, kind)) continue;
            if (kind == kind_pawn && si == 0 && pawn_next_to_king) continue;
            if (pawn_flag && kind != kind_knight && kind != kind_bishop) continue;
            if (lance_flag && kind == kind_rook) continue;
            if (!can_place_piece(kind, S0, D)) continue;
            const int slot = hand_slot(Di, kind);
            if (kind == kind_pawn) {
                build_pin_lists();
                if (is_pawn_drop_mate(slot, S0)) continue;
            }
            if (want) listed.add(slot, S0);
            // The charge is taken off the child's threshold and added back on failure, so both
            // stay on the node's scale. With k = 3, si = 1 and a threshold of 10, V is 3 and the
            // child gets 7; a child returning 7 makes the node report 10.
            const int V = clamp_allowance(k - si + 1);
            int child_pn = threshold - V, child_dn = threshold_dn;
            int r = 0;
            {
                guarded_play play(slot, S0, 0);
                r = pn_or_node(futility, child_pn, child_dn, ply_limit - 2);
            }
            if (r <= 0) {
                if (r < 0 || child_pn >= pn_disproven || child_dn == 0) return disproven(slot, S0);
                return fail(V + child_pn, child_dn, slot, S0, 0);
            }
            mated_at(r);
            const move_pair reply = cur_move;
            // The drop itself counts: length 2 means the attacker's first reply already mates.
            const int length = r - p;
            // The drop has been undone, so theirs still includes the piece just tried.
            const int mine = hand_count(Ai, kind);
            const int theirs = hand_count(Di, kind);
            bool stop = false;
            if (length <= 2 && !pn_own_king && si == 0 &&
                (is_drop_from(reply.from) || reply.from != C)) {
                stop = true;
            } else if (target_of(reply.to) == S0) {
                // When the attacker takes the drop, the remaining kinds are given up if the mate
                // is short. The bound grows with how many of this kind the attacker already holds:
                // 4 plies with one, 6 with two, 8 with three, the last two only if the defender
                // holds at least four or five.
                if (length <= 2 || (length <= 4 && (kind == kind_pawn || mine > 0)) ||
                    (length <= 6 && mine > 1 && theirs >= 4) ||
                    (length <= 8 && mine > 2 && theirs >= 5))
                    stop = true;
                else if (engine_thinking && kind == kind_pawn)
                    pawn_flag = true;
                else if (engine_thinking && kind == kind_lance)
                    lance_flag = true;
            }
            if (stop)
                drops_go = false;
            else if (p + 1 <= tsume_max_ply)
                tsume_hint[p + 1] = {reply.from, reply.to};
        }
        // Board moves onto the square.
        const int G = pn_list_takers(S0, K);
        const movlist_t takers = cur_movlist();
        // A lone taker beyond the first square gets no allowance, so its futility test runs with
        // the full threshold.
        const int test_allowance = clamp_allowance((si == 0 || G > 1) ? G : G - 1);
        move_pair previous{};
        bool previous_searched = true;
        for (int t = 0; t < takers.count; ++t) {
            const movlist_entry e = takers.entry[t];
            const bool same_as_previous = t > 0 && previous.from == e.from;
            previous = {e.from, e.to};
            // If one form of a move was passed over, the next entry from the same origin is passed
            // over with it.
            if (same_as_previous && !previous_searched) continue;
            previous_searched = false;
            if (is_twin(e.from, e.to)) continue;
            const bool is_remembered = remembered.from == e.from && remembered.to == e.to;
            if (!is_remembered) {
                // pn_futile_move reads the move from cur_move, so it must be set before the call.
                set_cur_move(e.from, e.to);
                if (pn_futile_move(S0, threshold - test_allowance, threshold_dn, longest) == 0)
                    continue;
            }
            previous_searched = true;
            if (want) listed.add(e.from, e.to);
            // The charge shrinks as takers are settled: with G = 3 it is 4 for the first and 2 for
            // the third, within the same bounds as clamp_allowance.
            int a = G + 1 - t;
            if (a >= threshold - 1) a = threshold - 2;
            a = std::max(a, 0);
            int child_pn = threshold - a, child_dn = threshold_dn;
            int r = 0;
            {
                guarded_play play(e.from, e.to, 0);
                r = pn_or_node(futility, child_pn, child_dn, ply_limit - 2);
            }
            if (r <= 0) {
                if (r < 0 || child_pn >= pn_disproven || child_dn == 0)
                    return disproven(e.from, e.to);
                return fail(a + child_pn, child_dn, e.from, e.to, 0);
            }
            mated_at(r);
            // The attacker answered by taking on the square, so the promotion made no difference
            // and the other form can be skipped.
            if (cur_move.from && target_of(cur_move.to) == S0 && twin_count < 64)
                twins[twin_count++] = {e.from, e.to};
        }
    }

    // Proven: the longest resistance decides the distance.
    if (want) {
        // With no defence to list, the pair 0, 0 is written, as for a king already mated.
        if (listed.count == 0)
            kai_hash_add_move(D, 0, 0);
        else
            for (int i = 0; i < listed.count; ++i)
                kai_hash_add_move(D, listed.moves[i].from, listed.moves[i].to);
    }
    // The distance counts from 1, matching the probe: from p = 8 a mate on ply 12 is stored as 5
    // and read back as 8 + 5 - 1 = 12.
    pn_hash_store_defence(D, pn_proven, pn_infinite_dn, 0, 0, largest - p + 1);
    pn = pn_proven;
    dn = pn_infinite_dn;
    return largest;
}

}  // namespace quendo
