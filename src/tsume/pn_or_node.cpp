/*
 * Searches for a forced mate from the attacker's side by proof numbers, and drives the whole
 * search from the root. tsume_pn_search calls the attacker's node with a rising pn threshold until
 * it proves, disproves or runs past the progress limit. The attacker's node asks the tables first,
 * then repeatedly makes its cheapest check and hands over to pn_and_node for the defender's
 * replies. Results travel in three ways: the return value, the in-out pn and dn, and cur_move. The
 * globals below belong to the running search, and tsume_pn_search sets them up before the first
 * node.
 */
#include <array>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "tsume/check_order.h"
#include "tsume/defence_gen.h"
#include "tsume/mate_hash.h"
#include "tsume/pn_and_support.h"
#include "tsume/pn_common.h"
#include "tsume/pn_search.h"
#include "tsume/pn_shared.h"
#include "tsume/short_search.h"
#include "tsume/solution_verify.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

#include "position/hand_tally.h"
#include "position/movlist.h"

namespace quendo {

int pn_nested = 0;
// Milliseconds counted from pn_start_tick; zero or less means no limit of its own.
std::int64_t pn_time_limit = 0;
std::int64_t pn_start_tick = 0;
int pn_attacker = sente;
int pn_defender = gote;
// Square of the attacker's king, or 0 when it has none on the board.
int pn_own_king = 0;
int pn_root_threshold = 0;
// Ply at which the running search started. Exclusions, progress output and root results apply only
// where cur_ply equals it, so a nested search must put the outer value back.
int pn_root_ply = 0;

namespace pn_detail {

bool excluded_at_root(int from, int to) {
    if (cur_ply != pn_root_ply || !tsume_exclude_on) return false;
    refresh_cur_pointers();
    return tsume_excluded_match(from, to, is_drop_from(from) ? (cur_board[from] & 7) : 0) != 0;
}

bool kai_mate_here(int attacker, int& from, int& to, int& distance) {
    // The filter stays empty except at a root with exclusions. Table moves code a drop as a from
    // of 1 to 7, so from 3 is passed on as (100, to, kind 3), while a board move from 25 goes as
    // (25, to, 0).
    kai_move_filter skip;
    if (cur_ply == pn_root_ply && tsume_exclude_on)
        skip = [attacker](const kai_node& n) {
            const bool drop = n.from >= 1 && n.from <= 7;
            return tsume_excluded_match(drop ? 100 : n.from, n.to, drop ? n.from : 0) != 0;
        };
    const kai_node* n =
        kai_hash_lookup_at(tsume_current_key(), attacker == sente, tsume_hand_of(attacker), skip);
    if (!n) return false;
    from = move_from_of_table(attacker, n->from);
    // A stored drop of a kind no longer in hand cannot be played here.
    if (n->from >= 1 && n->from <= 7 && !is_drop_from(from)) return false;
    to = n->to;
    distance = n->value;
    return true;
}

// Leaves by exception, so nodes in progress do not take back their moves; the frame that catches
// it must reset the position.
void check_time() {
    // The solve's own limit ends a nested verification search too: it is the whole solve's.
    if (tsume_deadline_passed()) tsume_jump_to(-3);
    if (pn_time_limit > 0 && platform::monotonic_ms() - pn_start_tick > pn_time_limit) {
        if (pn_nested) throw tsume_verify_jump{-6};
        tsume_jump_to(-3);
    }
}

}  // namespace pn_detail

using namespace pn_detail;

namespace {

// Thresholds up to 10 are reported at the root only. Larger ones are reported with the root's
// threshold from the first plies: below depth 4 when tsume_progress_depth exceeds 3, otherwise
// below depth 2.
void show_progress(int threshold, int from, int to) {
    if (normal_play || pn_nested) return;
    const int depth = cur_ply - pn_root_ply;
    const int free_percent =
        pn_hash_count ? static_cast<int>(100.0 * pn_hash_free_count() / pn_hash_count) : 0;
    if (threshold <= 10) {
        if (depth == 0) show_mate_search_progress(2, threshold, from, to, 1, free_percent);
    } else if (tsume_progress_depth > 3 && depth < 4) {
        show_mate_search_progress(2, pn_root_threshold, from, to, 5, free_percent);
    } else if (depth < 2) {
        show_mate_search_progress(2, pn_root_threshold, from, to, 3, free_percent);
    }
}

// The mate found through `child`: recorded in the tables; the node answers with its ply.
int or_proven(int A, const pn_child& c, int mate, int& pn, int& dn, bool from_search,
              int ply_limit) {
    // Tables keep the distance, not the ply, so a position reached at another depth can use it. At
    // ply 10 a mate ending at ply 15 is stored as 5, and a later probe adds its own ply again.
    const int distance = mate - cur_ply;
    const bool root = cur_ply == pn_root_ply;
    const bool want = tsume_want_solution == tsume_mode_kind::solution_wanted;
    // A nested search does not record a root mate longer than the limit it was asked to keep.
    if (want && !(pn_nested && root && distance > ply_limit))
        kai_hash_add_mate(A, c.from, c.to, distance);
    if (from_search && want) {
        // The solution table holds the mate now; the entries of this position are not
        // needed any more.
        pn_hash_delete(A);
    } else if (!(root && tsume_exclude_on)) {
        pn_hash_store(A, pn_proven, pn_infinite_dn, c.from, c.to, distance);
    }
    if (mate_result_store_on) mate_result_store(A, distance, c.from, c.to);
    pn = pn_proven;
    dn = pn_infinite_dn;
    set_cur_move(c.from, c.to);
    return mate;
}

}  // namespace

// On entry pn is the threshold; on return pn and dn hold the node's numbers. The result is the ply
// where the mate ends, -1 for a disproof, or 0 when unsettled with pn at or above the threshold.
int pn_or_node(int futility, int& pn, int& dn, int ply_limit) {
    const int p = cur_ply;
    const int A = pn_attacker;
    const bool root = p == pn_root_ply;
    const bool verifying = tsume_verify_state != 0;
    const int threshold_pn = pn;
    const int threshold_dn = dn;
    // Attacker's nodes lie two plies apart, so this polls at every other one: of plies 1, 3, 5 and
    // 7, at 1 and 5.
    if (!(p & 2) && tsume_poll_abort()) tsume_jump_to(-1);

    if (tsume_want_solution == tsume_mode_kind::solution_wanted) {
        int from = 0, to = 0, distance = 0;
        // While verifying, a stored mate longer than ply_limit is passed over, so the search goes
        // on looking for one within the limit.
        if (kai_mate_here(A, from, to, distance) && !(verifying && distance > ply_limit)) {
            pn = pn_proven;
            dn = pn_infinite_dn;
            set_cur_move(from, to);
            return p + distance;
        }
    }

    if (const pn_hash_entry* e = pn_hash_probe(A)) {
        if (e->pn == pn_proven) {
            const int from = move_from_of_table(A, e->from);
            const int distance = e->flags & pn_flag_distance;
            const bool drop_ok = !(e->from >= 1 && e->from <= 7) || is_drop_from(from);
            if (drop_ok && !excluded_at_root(from, e->to) && !(verifying && distance > ply_limit)) {
                pn = pn_proven;
                dn = pn_infinite_dn;
                set_cur_move(from, e->to);
                return p + distance;
            }
        } else if (e->pn >= pn_disproven || e->dn == 0) {
            pn = pn_disproven;
            dn = 0;
            return -1;
        } else if (e->pn >= threshold_pn) {
            pn = e->pn;
            dn = e->dn;
            // A zero target tells the caller that no move goes with these numbers.
            cur_move.to = 0;
            return 0;
        }
    }

    // The ply bound, not the position, causes this disproof, so it is not stored here.
    if (p > tsume_max_ply - 2) {
        pn = pn_disproven;
        dn = 0;
        return -1;
    }
    if (path_record_repeats(A)) {
        // Back where the attacker stood with no more in hand: no progress along this path.
        pn = threshold_pn;
        dn = threshold_dn;
        cur_move.to = 0;
        return 0;
    }
    path_record_push(A, threshold_pn);
    check_time();

    // With root moves excluded the root's numbers describe the restricted search only, so
    // they are not kept for the position.
    const bool keep = !(root && tsume_exclude_on);
    auto store = [&](int spn, int sdn, int from, int to, int flags) {
        if (keep) pn_hash_store(A, spn, sdn, from, to, flags);
    };
    auto disproven = [&](int flags) {
        store(pn_disproven, 0, 0, 0, flags);
        pn = pn_disproven;
        dn = 0;
        return -1;
    };

    if (tsume_cannot_mate(A)) return disproven(0);
    build_attack_map_raw();
    if (oute_gen_ordered(A, oute_all) <= 0 || cur_movlist().count == 0) return disproven(0);
    tsume_hint_first();

    const movlist_t& list = cur_movlist();
    std::array<pn_child, movlist_capacity> child;
    const int n = list.count;
    for (int i = 0; i < n; ++i)
        child[i] = {list.entry[i].from, list.entry[i].to, list.entry[i].tag,
                    list.entry[i].priority};

    // Probes raise tsume_path_dep when they use an entry marked pn_flag_path. If it has moved
    // since this point, the node's own numbers lean on a repetition and are stored with that mark,
    // which carries the dependence to later users.
    const int dep_start = tsume_path_dep;
    const int D = pn_defender;
    std::array<bool, movlist_capacity> twin_numbers{};
    // Finds the same move without promotion: for a target of 0x80 + 35, the child with the same
    // from and target 35. The mark matters in the first pass below, where it keeps a later table
    // lookup from replacing the numbers handed over.
    auto plain_twin = [&](std::array<pn_child, movlist_capacity>&, int, const pn_child& of) {
        for (int j = 0; j < n; ++j)
            if (child[j].from == of.from && child[j].to == target_of(of.to) && &child[j] != &of) {
                twin_numbers[j] = true;
                return &child[j];
            }
        return static_cast<pn_child*>(nullptr);
    };
    // First pass: each check is made only to read its defender's entry, so a known mate or
    // refutation costs no search. Checks without an entry keep pn 1 and dn 1.
    for (int i = 0; i < n; ++i) {
        pn_child& c = child[i];
        if (c.priority == 0 && ((root && tsume_exclude_on) || pn_nested)) continue;
        if (excluded_at_root(c.from, c.to)) continue;
        if (twin_numbers[i]) continue;
        write_line(c.from, c.to, c.tag);
        const tsume_line_entry e = tsume_line[p];
        push_move(c.from, c.to, e.piece, e.captured);
        int mate = 0;
        bool recaptured = false;
        if (const pn_hash_entry* h = pn_hash_probe_defence(D)) {
            const int distance = h->flags & pn_flag_distance;
            if (h->pn == pn_proven) {
                if (!(verifying && distance >= ply_limit)) mate = p + distance;
            } else {
                c.pn = h->pn;
                c.dn = h->pn >= pn_disproven ? 0 : h->dn;
                recaptured = c.dn > 0 && h->to && target_of(h->to) == target_of(c.to);
            }
        }
        pop_move(c.from, c.to, e.piece, e.captured);
        // The move is already taken back, as or_proven measures from cur_ply and stores under the
        // current position's key.
        if (mate > 0) return or_proven(A, c, mate, pn, dn, false, ply_limit);
        // The piece is taken on its square whether it promoted or not: the plain move
        // costs what the promotion costs.
        if (recaptured && promotes(c.to))
            if (pn_child* t = plain_twin(child, n, c)) {
                t->pn = c.pn;
                t->dn = 1;
            }
    }

    // One good check is enough, so pn is the smallest child's; all must fail for a disproof, so dn
    // is the sum. Equal pn goes to the larger dn: children (3,2), (2,1), (2,4) give pn 2, dn 7 and
    // the third as best.
    auto numbers = [&](int& best) {
        long long sum = 0;
        int min_pn = pn_disproven + 1;
        best = 0;
        for (int i = 0; i < n; ++i) {
            sum += child[i].dn;
            if (child[i].pn < min_pn || (child[i].pn == min_pn && child[i].dn > child[best].dn)) {
                min_pn = child[i].pn;
                best = i;
            }
        }
        pn = std::min(min_pn, pn_disproven);
        dn = cap_dn(sum);
    };

    // A move the defender answers by taking the piece on its square costs the same in its
    // other form: a promotion's numbers go to the plain move, a pawn drop's to the next drop
    // there. A promotion of a pawn, bishop or rook refuted elsewhere loses nothing against
    // the plain move either.
    auto pass_to_twin = [&](const pn_child& c, int index, int piece, bool no_dep) {
        const bool lands = cur_move.from && target_of(cur_move.to) == target_of(c.to);
        pn_child* t = nullptr;
        if (lands && promotes(c.to)) {
            t = plain_twin(child, n, c);
        } else if (lands && is_drop_from(c.from) && kind_of(piece) == kind_pawn && no_dep) {
            for (int j = index + 1; j < n && !t; ++j)
                if (is_drop_from(child[j].from) && child[j].to == c.to) t = &child[j];
        } else if (!lands && promotes(c.to) && !is_drop_from(c.from) && no_dep) {
            const int kind = kind_of(piece);
            if (kind == kind_pawn || kind == kind_bishop || kind == kind_rook)
                t = plain_twin(child, n, c);
        }
        if (t) {
            t->pn = c.pn;
            t->dn = c.dn;
        }
    };

    int best = 0;
    numbers(best);
    if (dn == 0) return disproven(0);
    if (pn >= threshold_pn) {
        // The tables alone reached the threshold, so there is no searched move to store. The mask
        // keeps the limit out of the flag bits: 2048 unmasked would read as pn_flag_path.
        store(pn, dn, 0, 0, ply_limit & pn_flag_distance);
        return 0;
    }
    if (p + 1 <= tsume_max_ply) tsume_hint[p + 1] = {};

    // Each round gives the cheapest check a threshold just one above its pn, then picks again.
    // With threshold 3 and children at 1 and 2, the first is tried with 2; if it comes back at 2,
    // the larger dn decides which is tried with 3.
    for (;;) {
        pn_child& c = child[best];
        if (c.pn >= pn_disproven) return disproven(tsume_path_dep != dep_start ? pn_flag_path : 0);
        if (excluded_at_root(c.from, c.to)) {
            c.pn = pn_disproven;
            c.dn = 0;
        } else if (c.priority == 0) {
            // A check the generator judged hopeless is not searched; it only grows dearer.
            if (root) {
                c.pn = pn_disproven;
                c.dn = 0;
            } else {
                // The cap stops at 4094, so growing dearer can push the node to its threshold but
                // cannot by itself turn an unsearched check into a disproof.
                c.pn = cap_pn(c.pn + 1);
            }
        } else {
            int child_pn = c.pn + 1;
            int child_dn = c.dn;
            if (root && !normal_play) pn_root_threshold = child_pn;
            show_progress(child_pn, c.from, c.to);
            write_line(c.from, c.to, c.tag);
            const tsume_line_entry e = tsume_line[p];
            push_move(c.from, c.to, e.piece, e.captured);
            // Set right before the call, because attacker's nodes deeper down overwrite this
            // global.
            pn_check_priority = c.priority;
            const int dep_before = tsume_path_dep;
            const int r = pn_and_node(futility, child_pn, child_dn, ply_limit);
            pop_move(c.from, c.to, e.piece, e.captured);
            if (r > 0) return or_proven(A, c, r, pn, dn, true, ply_limit);
            if (r < 0 || child_pn >= pn_disproven) {
                c.pn = pn_disproven;
                c.dn = 0;
            } else {
                c.pn = cap_pn(child_pn);
                c.dn = child_dn;
            }
            // Must come before numbers(), which may move best to another child.
            pass_to_twin(c, best, e.piece, tsume_path_dep == dep_before);
            if (root && best < 128) {
                tsume_root_checks[best] = {c.from, c.to, cur_move.from, cur_move.to};
            }
        }
        numbers(best);
        const int flags = tsume_path_dep != dep_start ? pn_flag_path : 0;
        if (dn == 0) return disproven(flags);
        if (pn < threshold_pn) continue;
        pn = cap_pn(pn);
        store(pn, dn, child[best].from, child[best].to, (ply_limit & pn_flag_distance) | flags);
        set_cur_move(child[best].from, child[best].to);
        return 0;
    }
}

int list_checks_onto_pn(int square) {
    return list_checks_onto(pn_attacker, square);
}

// Returns the mate's length in plies, tsume_no_mate, tsume_progress_over, tsume_no_line when
// extraction fails, or the code of a caught exception.
int tsume_pn_search(int side, int time_ms, int ply_limit, int progress_limit) {
    pn_progress_limit = progress_limit;
    const int start = cur_ply;
    const int outer_root = pn_root_ply;
    pn_root_ply = start;
    if (!pn_nested) tsume_root_ply = tsume_base_ply = start;
    // An exception can arrive with moves still made, so the ply, pointers, hash and hand counts
    // are all rebuilt for the starting position.
    auto restore = [&] {
        cur_ply = start;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
        tsume_verify_state = 0;
        pn_root_ply = outer_root;
    };

    int r = 0;
    try {
        pn_start_tick = platform::monotonic_ms();
        pn_time_limit = time_ms;
        // The solve's limit holds for the extraction after the proof as well; a nested
        // verification search has its own short limit and keeps the solve's.
        const tsume_deadline_scope deadline(pn_start_tick, pn_nested ? 0 : time_ms);
        if (normal_play)
            for (tsume_root_check& rc : tsume_root_checks) rc.from = 0;
        refresh_cur_pointers();
        mate_hash_key0 = tsume_current_key();
        tsume_verify_state = 0;
        tsume_path_dep = 0;
        pn_attacker = side;
        pn_defender = opponent_of(side);
        pn_own_king = cur_piece_list[king_slot(side)];
        if (!is_board_square(pn_own_king)) pn_own_king = 0;
        tsume_want_solution = tsume_mode;
        count_hands();
        tsume_hint[start] = {};

        // Threshold 1 usually just lists the checks and reads the tables: an unseen check has pn
        // 1, so the node returns 0 at once and the loop calls again with 2. A returned pn of 7
        // makes the next threshold 8, skipping those between.
        int pn = 1, dn = 1;
        r = pn_or_node(0, pn, dn, ply_limit);
        while (r == 0) {
            if (pn >= progress_limit - 1) {
                // With a limit of 1000 the loop gives up once the root returns 999. A limit of
                // 2047 or more answers as no mate instead of tsume_progress_over.
                r = progress_limit >= 2047 ? -1 : tsume_progress_over;
                break;
            }
            pn = pn + 1;
            r = pn_or_node(0, pn, dn, ply_limit);
        }
        if (r > 0) {
            // From ply to length: a start at ply 2 and a mate at ply 9 give 7.
            r -= start;
            const int first_from = cur_move.from, first_to = cur_move.to;
            if (!pn_nested && tsume_want_solution == tsume_mode_kind::solution_wanted && r > 0) {
                int length = r;
                const int s = tsume_extract_solution(side, length, first_from, first_to);
                r = s > 0 ? s : tsume_no_line;
                cur_move = {static_cast<std::uint8_t>(first_from),
                            static_cast<std::uint8_t>(first_to)};
                if (s > 0 && tsume_solution[0].from) {
                    // The line may open with another first move after verification.
                    cur_move = {tsume_solution[0].from, tsume_solution[0].to};
                }
            }
        }
    } catch (...) {
        // A nested verification search leaves its exceptions to tsume_verify_pn; the outer
        // one answers a result code for anything that leaves the search or the extraction.
        if (pn_nested) {
            // Without this the outer search would go on testing for its root at the nested
            // search's ply.
            pn_root_ply = outer_root;
            throw;
        }
        const int code = tsume_caught_code();
        const move_pair keep = cur_move;
        restore();
        cur_move = keep;
        return code;
    }
    // cur_move carries the first move to the caller, so it is held across the restore.
    const move_pair keep = cur_move;
    restore();
    cur_move = keep;
    return r == -1 ? tsume_no_mate : r;
}

}  // namespace quendo
