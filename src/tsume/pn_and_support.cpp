// Helpers of the proof-number search's defender nodes: the checker and the squares between it
// and the king, the tests that decide which interpositions are offered at once, the two king
// steps that transpose, and the tests that find an interposition futile (the attacker takes
// the piece and mates as quickly as without it: 無駄合, no defence).
#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/check_escape.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "tsume/check_line.h"
#include "tsume/defence_gen.h"
#include "tsume/pn_and_support.h"
#include "tsume/pn_common.h"
#include "tsume/pn_search.h"
#include "tsume/pn_shared.h"
#include "tsume/quick_helpers.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

using namespace pn_detail;

namespace pn_detail {

int pn_check_priority = 0;

guarded_play::guarded_play(int from, int to, int tag) : from_(from), to_(to) {
    write_line(from, to, tag);
    const tsume_line_entry e = tsume_line[cur_ply];
    piece_ = e.piece;
    captured_ = e.captured;
    push_move(from, to, piece_, captured_);
}

guarded_play::~guarded_play() {
    pop_move(from_, to_, piece_, captured_);
}

}  // namespace pn_detail

namespace {

// Solution writes off for the searches inside a futility test: what they prove is about a
// position the game never reaches.
class solution_off {
  public:
    solution_off() : want_(tsume_want_solution), mode_(tsume_mode) {
        tsume_want_solution = tsume_mode_kind::off;
        tsume_mode = tsume_mode_kind::off;
    }
    ~solution_off() {
        tsume_want_solution = want_;
        tsume_mode = mode_;
    }
    solution_off(const solution_off&) = delete;
    solution_off& operator=(const solution_off&) = delete;

  private:
    tsume_mode_kind want_, mode_;
};

// The path record of a ply put back when a futility test leaves, so no node takes the
// attacker's record the test wrote there for a repetition.
struct record_keeper {
    int ply;
    path_record saved;
    explicit record_keeper(int p) : ply(p), saved(path_records[p]) {}
    ~record_keeper() { path_records[ply] = saved; }
};

// A mate found inside a futility test counts when it is no more than two plies longer than
// the longest mate the node has met: the interposition then only lengthens the line.
bool short_enough(int plies, int longest) {
    return plies <= longest + 2;
}

// Plays the attacker's checks listed at cur_ply against the defender: true at the first that
// mates within the bound. A check that brings back the defender's position of 3, 5 .. plies
// earlier with the same hand counts as a mate (the interposition gained nothing). A move's
// other promotion form is skipped after a reply landing on its square, and after a pawn,
// bishop or rook promotion that did not depend on the path.
bool a_check_mates(int D, int pn_threshold, int dn_threshold, int longest) {
    const movlist_t checks = cur_movlist();
    const int p = cur_ply;
    struct twin {
        int from, to;
    };
    twin twins[movlist_capacity];
    int twin_count = 0;
    auto is_twin = [&](int from, int to) {
        for (int i = 0; i < twin_count; ++i)
            if (twins[i].from == from && target_of(twins[i].to) == target_of(to) &&
                twins[i].to != to)
                return true;
        return false;
    };
    for (int i = 0; i < checks.count; ++i) {
        const movlist_entry e = checks.entry[i];
        if (is_twin(e.from, e.to)) continue;
        refresh_cur_pointers();
        const int moved = kind_of(cur_board[e.from]);
        const int dep = tsume_path_dep;
        bool mated = false;
        {
            guarded_play play(e.from, e.to, e.tag);
            if (path_record_same_hand(D)) {
                mated = true;
            } else if (longest < 0) {
                const escape_clock_scope clock(check_time);
                mated = !can_escape_check(D);
            } else {
                int cpn = pn_threshold, cdn = dn_threshold;
                const int r = pn_and_node(1, cpn, cdn, longest + 2);
                mated = r > 0 && short_enough(r - p, longest);
            }
        }
        if (mated) return true;
        const bool lands = cur_move.from && target_of(cur_move.to) == target_of(e.to);
        if (lands || (tsume_path_dep == dep && promotes(e.to) && !is_drop_from(e.from) &&
                      (moved == kind_pawn || moved == kind_bishop || moved == kind_rook)))
            if (twin_count < movlist_capacity) twins[twin_count++] = {e.from, e.to};
    }
    return false;
}

}  // namespace

int checker_backed(int checker, int step) {
    refresh_cur_pointers();
    const int code = cur_board[checker];
    const int side = owner_of(code);
    int s = checker + step;
    while (is_board_square(s) && cur_board[s] == empty_code) s += step;
    if (!is_board_square(s)) return 0;
    const int behind = cur_board[s];
    if (owner_of(behind) != side) return 0;
    const int k = kind_of(code);
    const int b = kind_of(behind);
    // A lance runs towards the enemy camp: rank down for sente, up for gote; the king lies
    // that way from the checker, against `step`.
    const int lance_forward = side == sente ? -1 : 1;
    switch (k) {
        case kind_lance:
            return b == kind_lance || b == kind_rook || b == kind_dragon;
        case kind_rook:
        case kind_dragon:
            return b == kind_rook || b == kind_dragon ||
                   (b == kind_lance && -step == lance_forward);
        case kind_bishop:
        case kind_horse:
            return b == kind_bishop || b == kind_horse;
        default:
            return 0;
    }
}

int pn_horse_shuffle_square(int square) {
    const int p = cur_ply;
    if (p < 5) return 0;
    const tsume_line_entry& a5 = tsume_line[p - 5];
    const tsume_line_entry& k4 = tsume_line[p - 4];
    const tsume_line_entry& a3 = tsume_line[p - 3];
    const tsume_line_entry& k2 = tsume_line[p - 2];
    const tsume_line_entry& h1 = tsume_line[p - 1];
    if (a5.from == 0 || a5.to == 0) return 0;
    const int X = target_of(a5.to);
    if (!is_king(k4.piece) || is_drop_from(k4.from)) return 0;
    if (a3.from != X) return 0;
    if (k2.piece != make_piece(gote, kind_king) || target_of(k2.to) != k4.from) return 0;
    if (h1.piece != make_piece(sente, kind_horse) || h1.from != target_of(a3.to)) return 0;
    return square == X ? 1 : 0;
}

int kai_list_remove_drops_to(int count, move_pair* list, int square) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!(is_drop_from(list[i].from) && target_of(list[i].to) == square))
            list[kept++] = list[i];
    return kept;
}

int pn_list_takers(int square, int king) {
    return movlist_add_takers_of(square, pn_defender, king);
}

std::uint32_t pn_transposition_key(int index, int& pn) {
    const int A = pn_attacker;
    const int D = pn_defender;
    const movlist_t& list = cur_movlist();
    pn = 0;
    if (index < 0 || index >= list.count) return 0;
    const movlist_entry d = list.entry[index];
    refresh_cur_pointers();
    if (!is_king(cur_board[d.from]) || cur_board[target_of(d.to)] != empty_code) return 0;
    guarded_play defence(d.from, d.to, 0);
    const pn_hash_entry* reply = pn_hash_probe(A);
    if (!reply || reply->from < 11 || reply->to == 0) return 0;
    const int rf = reply->from, rt = reply->to;
    refresh_cur_pointers();
    if (cur_board[target_of(rt)] != empty_code || owner_of(cur_board[rf]) != A ||
        cur_board[rf] == empty_code)
        return 0;
    guarded_play attack(rf, rt, 0);
    const pn_hash_entry* answer = pn_hash_probe_defence(D);
    if (!answer || answer->from != target_of(d.to) || answer->to == 0) return 0;
    const int af = answer->from, at = answer->to;
    refresh_cur_pointers();
    if (cur_board[target_of(at)] != empty_code || !is_king(cur_board[af])) return 0;
    guarded_play step(af, at, 0);
    const pn_hash_entry* there = pn_hash_probe(A);
    if (!there) return 0;
    pn = there->pn;
    return tsume_current_key().stored;
}

int pn_futile_drop(int square, int pn_threshold, int dn_threshold, int longest) {
    const int p = cur_ply;
    record_keeper keep(p);
    // The attacker moves on as if a piece put on the square had been taken at once.
    path_record_push(pn_attacker, pn_threshold);
    list_checks_onto_pn(square);
    solution_off off;
    return a_check_mates(pn_defender, pn_threshold, dn_threshold, longest) ? 0 : 1;
}

int pn_futile_move(int square, int pn_threshold, int dn_threshold, int longest) {
    const int A = pn_attacker;
    const int D = pn_defender;
    const int from = cur_move.from, to = cur_move.to;
    if (tsume_want_solution == tsume_mode_kind::solution_wanted && kai_hash_has_move(D, from, to))
        return 1;
    const int limit = longest + 2;
    guarded_play play(from, to, 0);
    const int q = cur_ply;
    {
        int kf = 0, kt = 0, distance = 0;
        if (tsume_want_solution == tsume_mode_kind::solution_wanted &&
            kai_mate_here(A, kf, kt, distance) && distance <= limit && target_of(kt) == square)
            return 0;
    }
    if (const pn_hash_entry* e = pn_hash_probe(A)) {
        const int distance = e->flags & pn_flag_distance;
        if (e->pn == pn_proven) {
            if (distance <= limit && target_of(e->to) == square) return 0;
        } else if (e->pn >= pn_threshold && e->pn < pn_disproven) {
            return 1;
        }
    }
    // Take the interposed piece off the square, as if the attacker had captured it, and
    // look for a check onto the square that mates as quickly.
    record_keeper keep(q);
    const lifted_piece lifted = lift_piece(square);
    path_record_push(A, pn_threshold);
    bool mates = false;
    {
        solution_off off;
        list_checks_onto_pn(square);
        mates = a_check_mates(D, pn_threshold, dn_threshold, longest);
    }
    put_back_piece(lifted);
    return mates ? 0 : 1;
}

}  // namespace quendo
