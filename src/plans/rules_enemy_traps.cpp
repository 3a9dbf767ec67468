// Traps for enemy pieces: a piece with no safe square left, and the move that takes its last
// one.
//
// Offsets are written for sente (+1 one rank towards sente's camp, +10 one file higher) and
// turned for gote by the side's backward step, so one text serves both sides.
#include "plans/rules_enemy_traps.h"

#include <cstdlib>

#include "movegen/attack_moves.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The square at a sente offset from s, as the examined side sees it.
int at(int s, int offset) {
    return s + offset * plan_context.backward_step;
}
// Either side's piece of that exact kind.
bool any_kind(int s, int kind) {
    const int c = code_at(s);
    return is_piece(c) && kind_of(c) == kind;
}
int king_dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
// The side covers s and its first attacker there is an own piece of that kind.
bool first_own_attacker_is(int s, int kind) {
    return own(s) > 0 && own_piece(own_first(s), kind);
}
// Covered by the side with a pawn as its first attacker.
bool pawn_covered(int s) {
    return first_own_attacker_is(s, kind_pawn);
}
// The board square of each enemy piece of that exact kind in the piece-list slots.
template <typename Fn>
void for_enemy_pieces(int first_slot, int last_slot, int kind, Fn&& fn) {
    for (int slot = first_slot; slot <= last_slot; ++slot) {
        const int s = cur_piece_list[slot];
        if (enemy_piece(s, kind)) fn(s);
    }
}
// A gold drop on t when t is empty, the side holds it at least as often as the enemy and it
// stands within two squares of the enemy king.
void gold_drop_near_king(int t, int reason) {
    if (is_empty(t) && own(t) >= opp(t) && king_dist(t, plan_context.enemy_king_sq) <= 2)
        plan_add(own_slot(kind_gold), t, 20, reason, 0, 0);
}

// ---- plan_trap_silver -------------------------------------------------------------------------

// The retreat square is closed to the silver: an enemy piece stands there or an own pawn is
// the first to cover it.
bool retreat_closed(int r) {
    return is_enemy(r) || pawn_covered(r);
}

// The push that takes the aimed retreat square r: the pawn two squares behind it steps to
// r + 1, where it is not simply lost.
void trap_silver_push(int d, int r, int score) {
    const int t = at(r, 1), p = at(r, 2);
    if (own(r) != 0 || !own_piece(p, kind_pawn) || is_own(t)) return;
    if (own(t) == 1 && opp(t) > 0) return;
    if (any_kind(r, kind_pawn)) return;
    plan_add(p, t, score, plan_reason::trap_silver_push, d, 0);
}

// The pawn drop under a retreat square r, which the side does not cover yet.
void trap_silver_drop(int d, int r, int score) {
    const int q = at(r, 1);
    if (!is_empty(q) || own_pawn_in_file(q)) return;
    if (any_kind(r, kind_pawn) || any_kind(r, kind_king)) return;
    plan_add(own_slot(kind_pawn), q, score, plan_reason::trap_silver_drop, d, 0);
}

void trap_silver_at(int d) {
    const int fr = at(d, 1);
    if (!is_empty(fr) || opp(fr) >= 2 || own(fr) == 0) return;
    const bool push_ready = own_piece(at(d, 2), kind_pawn);
    if (!push_ready && (own_hand(kind_pawn) == 0 || own_pawn_in_file(fr))) return;
    for (const int diag : {at(d, -9), at(d, 11)})
        if (opp(diag) > 1 || own(diag) == 0) return;

    const int r1 = at(d, 9), r2 = at(d, -11);
    const int score = value_at(d) - capture_value[kind_pawn];
    // Only the square beside the closed one is aimed at, whatever it holds.
    if (retreat_closed(r1))
        trap_silver_push(d, r2, score);
    else if (retreat_closed(r2))
        trap_silver_push(d, r1, score);

    const int pawns = own_hand(kind_pawn);
    if (pawns == 0 || (!push_ready && pawns < 2)) return;
    if (own(r1) == 0) {
        if (own(r2) > 0 && (opp(r2) < 2 || pawn_covered(r2))) trap_silver_drop(d, r1, score);
    } else if (own(r2) == 0 && (opp(r1) < 2 || pawn_covered(r1))) {
        trap_silver_drop(d, r2, score);
    }
}

}  // namespace

void plan_trap_silver() {
    refresh_cur_pointers();
    for_enemy_pieces(27, 30, kind_silver, trap_silver_at);
}

// ---- Gold drops beside major pieces -----------------------------------------------------------

void plan_gold_beside_major() {
    refresh_cur_pointers();
    if (own_hand(kind_gold) == 0) return;
    const auto beside = [](int b) {
        gold_drop_near_king(at(b, 10), plan_reason::gold_beside_major);
        gold_drop_near_king(at(b, -10), plan_reason::gold_beside_major);
    };
    for_enemy_pieces(35, 36, kind_bishop, beside);
    for_enemy_pieces(37, 38, kind_rook, beside);
}

void plan_gold_beside_square(int s) {
    refresh_cur_pointers();
    if (!is_board_square(s) || own_hand(kind_gold) == 0) return;
    const int a = at(s, 1);
    gold_drop_near_king(at(a, 10), plan_reason::gold_beside_square);
    gold_drop_near_king(at(a, -10), plan_reason::gold_beside_square);
}

// ---- Rook traps -------------------------------------------------------------------------------

namespace {

// The follow-up square beside b qualifies for a gold: a board square without an own piece
// that the enemy does not cover, and a gold to drop there or already aimed at it.
bool gold_follow_up(int x) {
    if (!is_board_square(x) || is_own(x) || opp(x) != 0) return false;
    return own_hand(kind_gold) > 0 || first_own_attacker_is(x, kind_gold) ||
           first_own_attacker_is(x, kind_horse);
}

// The edge-file push: the rook on r is shut in by its own pawn or lance behind it and an own
// piece beside it; the pawn on r + 3, backed by a lance, steps to r + 2.
void rook_edge_push(int r) {
    int s = 0;
    if (file_of(r) == 1) s = r + 10;
    if (file_of(r) == 9) s = r - 10;
    if (!s) return;
    if (!is_own(s) || unpromoted_kind(cur_board[s]) == kind_rook || own(s) == 0) return;
    const int behind = at(r, -1);
    if (!enemy_piece(behind, kind_pawn) && !enemy_piece(behind, kind_lance)) return;
    const int p = at(r, 3), t = at(r, 2);
    if (!own_piece(p, kind_pawn) || !first_own_attacker_is(p, kind_lance)) return;
    if (!is_empty(t) && !is_enemy(t)) return;
    const int status = promotion_status_nodrop(p, t, cur_board[p]);
    const int to = status == 1 || status == 2 ? t | promote_flag : t;
    plan_add(p, to, value_at(r) - value_at(s), plan_reason::rook_edge_push, r, 0);
}

}  // namespace

void plan_rook_front_pawn(int r) {
    refresh_cur_pointers();
    if (!is_board_square(r) || own_hand(kind_pawn) == 0) return;
    const int a = at(r, 1), b = at(r, 2);
    if (!is_empty(a) || own_pawn_in_file(a)) return;
    if (!enemy_piece(b, kind_knight) && !enemy_piece(b, kind_silver) &&
        !enemy_piece(b, kind_bishop))
        return;
    if (opp(b) >= 2 || own(b) == 0) return;
    int x = at(b, -10);
    if (!gold_follow_up(x)) {
        x = at(b, 10);
        if (!gold_follow_up(x)) return;
    }
    plan_add(own_slot(kind_pawn), a, 20, plan_reason::rook_front_pawn, b, x);
}

void plan_rook_trap_push() {
    refresh_cur_pointers();
    for_enemy_pieces(37, 38, kind_rook, [](int r) {
        plan_rook_front_pawn(r);
        rook_edge_push(r);
    });
}

void plan_gold_drop_front_of_rook(int r) {
    refresh_cur_pointers();
    if (!is_board_square(r) || own_hand(kind_gold) == 0) return;
    const int a = at(r, 1), b = at(r, 2);
    if (!is_empty(a) || own(a) < opp(a) || own(b) == 0) return;
    if (!enemy_piece(b, kind_knight) && !enemy_piece(b, kind_silver) &&
        !enemy_piece(b, kind_bishop))
        return;
    plan_add(own_slot(kind_gold), a, value_at(b), plan_reason::gold_drop_front_of_rook, r, 0);
}

void plan_gold_drop_at_rook() {
    refresh_cur_pointers();
    if (own_hand(kind_gold) == 0) return;
    for_enemy_pieces(37, 38, kind_rook, [](int r) {
        plan_gold_drop_front_of_rook(r);
        if (rank_of(r) == 1 || rank_of(r) == 9 || file_of(r) == 1 || file_of(r) == 9) return;
        const int e = at(r, 1);
        if (!enemy_piece(e, kind_pawn) && !enemy_piece(e, kind_lance) &&
            !enemy_piece(e, kind_knight) && !enemy_piece(e, kind_silver))
            return;
        if (opp(e) >= 2 || !is_enemy(at(r, -1))) return;
        for (const int t : {at(r, 11), at(r, -9)})
            if (is_empty(t) && opp(t) == 0)
                plan_add(own_slot(kind_gold), t, value_at(e), plan_reason::gold_drop_at_rook, 0, 0);
    });
}

// ---- The stuck lance --------------------------------------------------------------------------

void plan_attack_stuck_lance() {
    refresh_cur_pointers();
    if (game_stage > 2) return;
    const int ei = plan_context.enemy_index;
    if (hand_count(ei, kind_pawn) != hand_total(ei)) return;
    for_enemy_pieces(19, 22, kind_lance, [](int l) {
        if (!enemy_piece(at(l, 1), kind_pawn)) return;
        // Without an enemy king nothing on the board is near it.
        const int king = plan_context.enemy_king_sq;
        const bool far =
            game_stage >= 2 && (!is_board_square(king) || std::abs(file_of(l) - file_of(king)) > 4);
        if (gen_attack_moves(l, enemy_colour(), 0) != 0) return;
        gen_attack_moves(l, side_colour(), 0);
        // plan_add does not touch the list, but the copy keeps the loop safe from any helper
        // that refills it.
        const attack_move_list_t moves = attack_move_list;
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& m = moves.entry[i];
            if (m.score < 50) continue;
            const bool drop = is_drop_from(m.from);
            const int kind = drop ? unpromoted_kind(cur_board[m.from]) : 0;
            if (far && drop && (kind == kind_gold || kind == kind_silver)) continue;
            plan_add(m.from, m.to, value_at(l), plan_reason::attack_stuck_lance, l, 0);
        }
    });
}

}  // namespace quendo
