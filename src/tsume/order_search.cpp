/*
 * Scores the checks of the current ply with a shallow alpha-beta search and sorts the list by the
 * scores. The attacker's and defender's levels call each other, making and unmaking moves on the
 * shared position, until the ply budget runs out at a defender's node and the leaf score counts
 * the replies. Scores run from 0, good for the defender, to 255, a mate. The caller must have
 * generated the checks of the root ply beforehand.
 */
#include "tsume/order_search.h"

#include <cstdlib>

#include "movegen/evasions.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "tsume/check_order.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

// Fixed for one ordering search: attacker A, defender D, the main search's depth d at the root,
// and the root's ply.
struct order_context {
    int A;
    int D;
    int d;
    int root;
};

int order_and_node(const order_context& c, int s, int alpha, bool first);

// True for a board move of an unpromoted pawn, bishop or rook that could promote and does not. At
// the root such a check gets score 1 without a search.
bool declines_promotion(int from, int to) {
    if (is_drop_from(from) || promotes(to)) return false;
    const int code = cur_board[from];
    const int k = code & 15;
    if (k != kind_pawn && k != kind_bishop && k != kind_rook) return false;
    return promotion_status_nodrop(from, to, code) != promo_never;
}

// The attacker's level: the best score of its checks, stopping at the bound.
int order_or_node(const order_context& c, int s, int bound) {
    const bool top = cur_ply == c.root;
    if (!top) {
        if (tsume_mode == tsume_mode_kind::solution_wanted) {
            if (kai_hash_lookup(c.A)) return 255;
        }
        // The depth shrinks with the plies made: with d = 7 at the root, a node two plies down
        // asks for a mate within 5.
        if (const mate_hash_entry* e = mate_hash_probe(c.A, c.d - (cur_ply - c.root)))
            return e->result > 0 ? 255 : 0;
        if (cur_ply >= max_ply - 2) return 0;
        if (tsume_cannot_mate(c.A)) return 0;
        build_attack_map_raw();
        if (oute_gen_ordered(c.A, oute_all) <= 0) return 0;
    }
    movlist_t& list = cur_movlist();
    // The loop reads a copy, since the root writes scores into the live list.
    const movlist_t checks = list;
    int best = 0;
    // Remembers checks after which cur_move, the reply left by the child, lands on the checking
    // piece's square. The same move with the other promotion choice is then skipped, or scored 1
    // at the root.
    int memo_from[128], memo_target[128];
    int memo = 0;
    for (int i = 0; i < checks.count; ++i) {
        const movlist_entry e = checks.entry[i];
        bool repeated = false;
        for (int j = 0; j < memo; ++j)
            repeated = repeated || (memo_from[j] == e.from && memo_target[j] == target_of(e.to));
        int score;
        if (top && e.priority == 0) {
            score = 0;
        } else if (top && declines_promotion(e.from, e.to)) {
            score = 1;
        } else if (repeated) {
            if (!top) continue;
            score = 1;
        } else {
            write_line(e.from, e.to, e.tag);
            // Copied before the push, because cur_ply then moves on and pop_move needs the same
            // piece and capture.
            const tsume_line_entry le = tsume_line[cur_ply];
            push_move(e.from, e.to, le.piece, le.captured);
            score = order_and_node(c, s - 1, best, top);
            pop_move(e.from, e.to, le.piece, le.captured);
            if (target_of(cur_move.to) == target_of(e.to) && memo < 128) {
                memo_from[memo] = e.from;
                memo_target[memo++] = target_of(e.to);
            }
        }
        if (top) list.entry[i].priority = static_cast<std::uint8_t>(score);
        if (score > best) best = score;
        // The root never stops early, as each of its checks needs a score.
        if (!top && best >= bound) break;
    }
    return best;
}

// The defender's level: the smallest score over its evasions, stopping at alpha.
int order_and_node(const order_context& c, int s, int alpha, bool first) {
    // Leaves are scored at defender's nodes, so budgets of 2 and 3 look equally deep: both end
    // after the second check.
    if (s <= 0) return order_leaf_score(c.D);
    if (cur_ply >= max_ply - 1) return 0;
    gen_evasions_keeping_tallies(c.D);
    movlist_t& list = cur_movlist();
    const movlist_t evasions = list;
    // Without evasions the loop does not run and 255 stands: the check mates.
    int least = 255;
    cur_move = {};
    for (int i = 0; i < evasions.count; ++i) {
        const movlist_entry e = evasions.entry[i];
        write_line(e.from, e.to, 0);
        const tsume_line_entry le = tsume_line[cur_ply];
        push_move(e.from, e.to, le.piece, le.captured);
        const int score = order_or_node(c, s - 1, least);
        pop_move(e.from, e.to, le.piece, le.captured);
        // Inverted, so the defender's strongest reply gets the highest priority.
        if (first) list.entry[i].priority = static_cast<std::uint8_t>(255 - score);
        if (score < least) {
            least = score;
            cur_move = {e.from, e.to};
        }
        if (least <= alpha) break;
    }
    return least;
}

}  // namespace

int order_leaf_score(int D) {
    refresh_cur_pointers();
    const int A = opponent_of(D);
    const int K = cur_piece_list[king_slot(D)];
    if (!is_board_square(K)) return 0;
    int C = 0;
    bool double_check = false;
    const tsume_line_entry& last = tsume_line[cur_ply - 1];
    // The line entry's check tag names the checker: 3 means search the board, 0 or a drop means
    // the piece just moved, bit 0x80 a double check, and another value is the checker's own
    // square.
    if (last.check == 3 || cur_ply == 0) {
        sq_list checkers;
        attackers_of(K, A, 2, checkers);
        C = checkers.count ? checkers.square[0] : 0;
        double_check = checkers.count > 1;
    } else if (is_drop_from(last.from) || last.check == 0) {
        C = target_of(last.to);
    } else if (last.check & 0x80) {
        double_check = true;
        C = target_of(last.to);
    } else {
        C = last.check;
    }
    movlist_t& list = cur_movlist();
    list.count = 0;
    tsume_king_escapes(K, D, C);
    int e = 0;
    // A double check cannot be met by capture or interposition, so just king moves count.
    // Otherwise a rook four squares away adds 3, and with two escapes the score is 255 - 8 * 5 =
    // 215.
    if (!double_check && C) {
        build_pin_lists();
        movlist_add_captures_of(K, D, C);
        if (is_slider_code(cur_board[C])) e = distance_table[K][C] - 1;
    }
    return (255 - 8 * (list.count + e)) & 0xFF;
}

void tsume_order_checks(int A, int d, int s) {
    if (cur_movlist().count <= 1) return;
    const order_context c{A, opponent_of(A), d, cur_ply};
    // The search overwrites cur_move, which the caller must find unchanged.
    const move_pair saved = cur_move;
    order_or_node(c, s, 255);
    cur_move = saved;
    movlist_filter_sort();
}

}  // namespace quendo
