#include <array>

#include "position/evasions.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "tsume/pn_common.h"
#include "tsume/pn_search.h"
#include "tsume/pn_shared.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_line.h"
#include "tsume/tsume_state.h"

namespace quendo {

using namespace pn_detail;

namespace {

// The attacker's numbers at the position after the defence in cur_move (made on the next
// ply): from the solution table or pn_hash; a proof sets `mate`.
void scan_child(pn_child& c, int ply_limit) {
    const int A = pn_attacker;
    const bool verifying = tsume_verify_state != 0;
    write_line(c.from, c.to, 0);
    const tsume_line_entry e = tsume_line[cur_ply];
    push_move(c.from, c.to, e.piece, e.captured);
    const int q = cur_ply;
    int from = 0, to = 0, distance = 0;
    if (tsume_want_solution == 2 && kai_mate_here(A, from, to, distance) &&
        !(verifying && distance > ply_limit)) {
        c.pn = pn_proven;
        c.dn = pn_infinite_dn;
        c.mate = q + distance;
    } else if (const pn_hash_entry* h = pn_hash_probe(A)) {
        const int d = h->flags & pn_flag_distance;
        const int kind_ok =
            !(h->from >= 1 && h->from <= 7) || move_from_of_table(A, h->from) >= 100;
        if (h->pn == pn_proven) {
            if (kind_ok && !(verifying && d > ply_limit)) {
                c.pn = pn_proven;
                c.dn = pn_infinite_dn;
                c.mate = q + d;
            }
        } else if (h->pn >= pn_disproven || h->dn == 0) {
            c.pn = pn_disproven;
            c.dn = 0;
        } else {
            c.pn = h->pn;
            c.dn = h->dn;
        }
    }
    pop_move(c.from, c.to, e.piece, e.captured);
}

}  // namespace

int pn_and_node(int futility, int& pn, int& dn, int ply_limit) {
    if (ply_limit < 1) return 0;
    const int p = cur_ply;
    const int D = pn_defender;
    const bool verifying = tsume_verify_state != 0;
    const bool want = tsume_want_solution == 2 && futility == 0;
    const int threshold_pn = pn;

    if (const pn_hash_entry* e = pn_hash_probe_defence(D)) {
        const int distance = e->flags & pn_flag_distance;
        if (e->pn == pn_proven) {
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
        }
    }
    path_record_push(D, threshold_pn);

    const int n = gen_evasions(D);
    if (n <= 0) {
        // No defence at all: mated here.
        pn_hash_store_defence(D, pn_proven, pn_infinite_dn, 0, 0, 1);
        if (want) kai_hash_add_move(D, 0, 0);
        pn = pn_proven;
        dn = pn_infinite_dn;
        set_cur_move(0, 0);
        return p;
    }
    if (p >= tsume_max_ply - 2) {
        cur_move.to = 0;
        pn = pn_disproven;
        dn = 0;
        return 0;
    }
    if (futility && ply_limit <= 1) return 0;

    std::array<pn_child, movlist_capacity> child;
    {
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < n; ++i)
            child[i] = {list.entry[i].from, list.entry[i].to, 0, list.entry[i].priority};
    }
    const int dep_start = tsume_path_dep;
    auto path_flag = [&] { return tsume_path_dep != dep_start ? pn_flag_path : 0; };
    auto disproven = [&](const pn_child& c) {
        pn_hash_store_defence(D, pn_disproven, 0, c.from, c.to, path_flag());
        pn = pn_disproven;
        dn = 0;
        set_cur_move(c.from, c.to);
        return -1;
    };

    for (int i = 0; i < n; ++i) {
        scan_child(child[i], ply_limit - 2);
        if (child[i].dn == 0) return disproven(child[i]);
    }

    for (;;) {
        long long sum = 0;
        int min_dn = pn_infinite_dn;
        int best = -1;
        for (int i = 0; i < n; ++i) {
            const pn_child& c = child[i];
            if (c.pn == pn_proven) continue;
            sum += c.pn;
            if (best < 0 || c.dn < min_dn || (c.dn == min_dn && c.pn > child[best].pn)) {
                min_dn = c.dn;
                best = i;
            }
        }
        if (best < 0) break;  // every defence is mated
        if (sum >= threshold_pn) {
            const pn_child& c = child[best];
            pn = cap_pn(sum);
            dn = min_dn;
            pn_hash_store_defence(D, pn, dn, c.from, c.to,
                                  (ply_limit & pn_flag_distance) | path_flag());
            set_cur_move(c.from, c.to);
            return 0;
        }
        pn_child& c = child[best];
        int child_pn = c.pn + 1;
        int child_dn = c.dn;
        write_line(c.from, c.to, 0);
        const tsume_line_entry e = tsume_line[p];
        push_move(c.from, c.to, e.piece, e.captured);
        const int r = pn_or_node(futility, child_pn, child_dn, ply_limit - 2);
        pop_move(c.from, c.to, e.piece, e.captured);
        if (r > 0) {
            c.pn = pn_proven;
            c.dn = pn_infinite_dn;
            c.mate = r;
        } else if (r < 0 || child_pn >= pn_disproven || child_dn == 0) {
            return disproven(c);
        } else {
            c.pn = cap_pn(child_pn);
            c.dn = child_dn;
        }
    }

    // Proven: the longest resistance decides the distance.
    int longest = p;
    for (int i = 0; i < n; ++i) {
        if (child[i].mate > longest) longest = child[i].mate;
        if (want) kai_hash_add_move(D, child[i].from, child[i].to);
    }
    pn_hash_store_defence(D, pn_proven, pn_infinite_dn, 0, 0, longest - p + 1);
    pn = pn_proven;
    dn = pn_infinite_dn;
    return longest;
}

}  // namespace quendo
