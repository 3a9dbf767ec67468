// Pawn, line and promoted-piece play.
#include "plans/rules_play.h"

#include "plans/plan_list.h"
#include "plans/plan_registry.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/material_tests.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {
namespace {

// The examined side as the rules read it. Offsets are written for sente and turned for gote
// by off(): b is +1 for sente (one rank back towards its camp) and -1 for gote.
struct play_view {
    int side = plan_context.side_colour;
    int enemy = plan_context.enemy_colour;
    int si = plan_context.side_index;
    int ei = plan_context.enemy_index;
    int fwd = plan_context.forward_step;
    int back = plan_context.backward_step;
    int enemy_king = plan_view::placed_enemy_king();

    static int off(int sente_offset) { return plan_view::off(sente_offset); }
    static int own_count(int s) { return plan_view::own(s); }
    static int enemy_count(int s) { return plan_view::opp(s); }
    static int own_attacker(int s, int i) { return plan_view::own_attacker(s, i); }
    // The first attacker, 0 when there is none.
    static int enemy_first(int s) { return plan_view::opp_first(s); }
    static bool own_at(int s) { return plan_view::is_own(s); }
    static bool enemy_at(int s) { return plan_view::is_enemy(s); }
    static bool empty_at(int s) { return plan_view::is_empty(s); }
    static bool own_kind_at(int s, int kind) { return plan_view::own_piece(s, kind); }
    static bool enemy_kind_at(int s, int kind) { return plan_view::enemy_piece(s, kind); }
    // Silver, gold, bishop, rook and their promotions: the kinds with bit 2 set.
    static bool strong_enemy_at(int s) { return enemy_at(s) && (plan_view::kind_at(s) & 4) != 0; }
    // The rank counted from the enemy's back rank (1) to the side's own (9).
    static int rank_seen(int s) { return plan_view::view_rank(s); }
};

int promoting(int from, int to) {
    const int status = promotion_status_at(from, to);
    return status == 1 || status == 2 ? to | promote_flag : to;
}

// ---- plan_clear_pawn_path ------------------------------------------------------------------

enum class clear_mode { normal, knight, equal };

void clear_pawn_path_from(const play_view& v, int p) {
    const int mover = cur_board[p];
    const int mk = kind_of(mover);
    const int own = v.own_count(p), opp = v.enemy_count(p);
    if (own < opp) return;
    clear_mode mode = clear_mode::normal;
    if (own == opp) {
        if (mk == kind_knight)
            mode = clear_mode::knight;
        else if (own < 2) {
            if (v.enemy_king == 0 || v.enemy_first(p) != v.enemy_king) return;
        } else
            mode = clear_mode::equal;
    }
    const int e = v.enemy_king;
    const bool near = e != 0 && (p == e + v.off(1) || p == e + v.off(2) || p == e + v.off(-9) ||
                                 p == e + v.off(11));
    // Silvers and everything above them (golds, bishops, rooks, kings, promoted pieces).
    const bool above_knight = mk > kind_knight;

    sq_list targets;
    move_targets(p, v.side, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        if (mk == kind_king && v.enemy_count(u) > 0) continue;
        const int to = promoting(p, u);
        int value = 0;
        if (mode == clear_mode::knight) {
            if (!v.enemy_kind_at(u, kind_knight)) continue;
        } else if (v.empty_at(u)) {
            if (mode == clear_mode::equal) continue;
            if (!near && above_knight && v.enemy_count(u) > 0 &&
                target::kind_at(v.enemy_first(u)) == kind_pawn)
                continue;
            if (v.own_count(u) < 2 && v.enemy_count(u) > 0) continue;
            value = estimate_move_value(p, to, v.side);
            if (value < 1) continue;
        }
        int score = promo_gain[kind_pawn] + value + (near ? 10 : 0);
        // Kinds are compared without the colour bit, so that both sides score alike.
        if (v.enemy_at(u) && target::kind_at(u) > mk)
            score += target::value(cur_board[u]) - target::value(mover);
        plan_add(p, to, score, 58, 0, 0);
        if (mk == kind_silver && promotion_status_at(p, u) == 1) plan_add(p, u, score, 58, 0, 0);
    }
}

// ---- plan_bishop_diagonal ------------------------------------------------------------------

// The first and last empty squares behind the attacked piece the enemy does not cover, and the
// square the walk stopped on.
struct behind_walk {
    int first_free = 0;
    int last_free = 0;
    int stop = 0;
};

behind_walk walk_behind(const play_view& v, int x, int step) {
    behind_walk w;
    int s = x + step;
    while (v.empty_at(s)) {
        if (v.enemy_count(s) == 0) {
            if (w.first_free == 0) w.first_free = s;
            w.last_free = s;
        }
        s += step;
    }
    w.stop = s;
    return w;
}

}  // namespace

void plan_clear_pawn_path() {
    refresh_cur_pointers();
    const play_view v;
    for (int slot = 1; slot <= 18; ++slot) {
        const int d = cur_piece_list[slot];
        if (!v.own_kind_at(d, kind_pawn)) continue;
        if (v.rank_seen(d) > 4) continue;
        const int p = d + v.fwd;
        if (!v.own_at(p)) continue;
        if (game_stage == 3 && zone_attack_level(v.side, p) < 2) continue;
        clear_pawn_path_from(v, p);
    }
}

void plan_promoted_approach() {
    refresh_cur_pointers();
    const play_view v;
    const int e = v.enemy_king;
    if (e == 0) return;
    for (int slot = 1; slot <= 26; ++slot) {
        const int p = cur_piece_list[slot];
        if (!v.own_at(p)) continue;
        if (target::file_distance(p, e) > 5) continue;
        const int rd = rank_of(p) - rank_of(e);
        if (rd > 5 || rd < -5) continue;
        const int kind = target::kind_at(p);
        if (kind == kind_pawn) {
            const int q = p + v.fwd;
            if (v.rank_seen(p) > 4 || !v.empty_at(q)) continue;
            if (v.enemy_count(q) >= v.own_count(q)) continue;
            if (v.strong_enemy_at(p + v.off(9)) || v.strong_enemy_at(p + v.off(-11)))
                plan_add(p, q | promote_flag, 20, 198, 0, 0);
            continue;
        }
        if (kind != kind_tokin && kind != kind_promoted_lance && kind != kind_promoted_knight)
            continue;
        const auto open_to = [&](int s) {
            return (v.empty_at(s) || v.enemy_at(s)) && v.enemy_count(s) < v.own_count(s);
        };
        if (v.rank_seen(p) == 1) {
            const int q = p + v.back;
            if (open_to(q) &&
                (v.strong_enemy_at(p + v.off(11)) || v.strong_enemy_at(p + v.off(-9))))
                plan_add(p, q, 20, 198, 0, 0);
        }
        // Towards the king's file, keeping off the two files nearest each edge; a piece on
        // the king's file already stands in front of it.
        const int pf = file_of(p), kf = file_of(e);
        if (pf == kf) continue;
        const int step = kf < pf ? -10 : 10;
        if (step < 0 ? pf < 4 : pf > 6) continue;
        const int side_sq = p + step;
        if (open_to(side_sq) &&
            (v.strong_enemy_at(side_sq + step) || v.strong_enemy_at(side_sq + step + v.fwd) ||
             v.strong_enemy_at(side_sq + v.back)))
            plan_add(p, side_sq, 20, 198, 0, 0);
        const int diag = side_sq + v.fwd;
        if (!is_board_square(diag) || v.own_at(diag)) continue;
        if (v.enemy_count(diag) < v.own_count(diag) &&
            (v.strong_enemy_at(diag + step) || v.strong_enemy_at(diag + step + v.fwd)))
            plan_add(p, diag, 20, 198, 0, 0);
    }
}

void plan_bishop_diagonal(int bishop_square, int step, int fwd) {
    refresh_cur_pointers();
    const play_view v;
    const int back = -fwd;
    int x = bishop_square + step;
    while (v.empty_at(x)) x += step;
    if (!v.enemy_at(x)) return;
    const int xk = target::kind_at(x);
    if (xk == kind_pawn) {
        if (!(search_depth <= 2 || (game_stage <= 1 && search_depth <= 4))) return;
    } else if (xk == kind_gold || xk == kind_silver) {
        // A gold or silver that can step off the diagonal without loss is no target.
        if (v.empty_at(x - step) && is_safe_move(x, x - step)) return;
        if (xk == kind_silver && v.empty_at(x + step) && is_safe_move(x, x + step)) return;
    }
    const int y = x + back;
    if (!v.empty_at(y)) return;
    if (!(v.own_count(y) > 1 || (v.enemy_count(y) < 2 && v.enemy_first(y) == x))) return;
    int from = 0;
    if (v.own_kind_at(y + back, kind_pawn))
        from = y + back;
    else if (hand_count(v.si, kind_pawn) > 0 && !has_pawn_in_file(y, v.side))
        from = hand_slot(v.si, kind_pawn);
    else
        return;

    const behind_walk w = walk_behind(v, x, step);
    int target_sq = 0, extra = 0, kind = 0;
    if (!is_board_square(w.stop)) {
        if (w.last_free == 0) return;
        target_sq = w.last_free;
        extra = w.first_free;
        kind = kind_dragon;
    } else if (v.own_at(w.stop)) {
        return;
    } else {
        const int wk = target::kind_at(w.stop);
        if (wk != kind_king && v.enemy_count(w.stop) != v.own_count(w.stop)) return;
        target_sq = w.stop;
        kind = wk;
    }
    int score = base_value[kind] / 2;
    const int status = promotion_status_at(bishop_square, target_sq);
    if (status == 1 || status == 2) score += promo_gain[target::kind_at(bishop_square)] / 2;
    if (score > 10) score = 10;
    if (score == 0) return;
    plan_add(from, y, score, 48, target_sq, extra);
}

void plan_bishop_lines() {
    refresh_cur_pointers();
    const play_view v;
    for (int slot = 35; slot <= 36; ++slot) {
        const int b = cur_piece_list[slot];
        if (!v.own_kind_at(b, kind_bishop) && !v.own_kind_at(b, kind_horse)) continue;
        plan_bishop_diagonal(b, v.off(-11), v.fwd);
        plan_bishop_diagonal(b, v.off(9), v.fwd);
    }
}

void plan_lance_rook_file_drop() {
    refresh_cur_pointers();
    const play_view v;
    const int e = v.enemy_king;
    if (e == 0) return;
    const bool enemy_hand_empty = hand_total(v.ei) == 0;
    const int lances = hand_count(v.si, kind_lance), rooks = hand_count(v.si, kind_rook);
    for (const int d : king_scan_steps) {
        const int n = e + d;
        if (!is_board_square(n) || v.rank_seen(n) <= v.rank_seen(e)) continue;
        const int opp = v.enemy_count(n);
        const bool qualifies = (opp > 0 && v.enemy_first(n) == e) ||
                               (cur_ply < 4 && opp == 2 && enemy_hand_empty) ||
                               opp <= v.own_count(n);
        if (!qualifies) continue;
        const int own = v.own_count(n);
        for (int i = 0; i < own; ++i) {
            const int u = v.own_attacker(n, i);
            // A slider seen through an own piece repeats the entry before it.
            if (i > 0 && u == v.own_attacker(n, i - 1)) continue;
            const int uk = target::kind_at(u);
            if (!v.own_at(u) || (uk != kind_lance && uk != kind_rook && uk != kind_dragon))
                continue;
            if (target::file_distance(u, e) != 1) continue;
            if (v.enemy_kind_at(u + v.fwd, kind_pawn)) continue;
            for (int z = u + v.back; v.empty_at(z) && v.enemy_count(z) == 0; z += v.back) {
                const int oz = v.own_count(z);
                for (int k = 0; k < oz; ++k) {
                    const int a = v.own_attacker(z, k);
                    if (a == u || (k > 0 && a == v.own_attacker(z, k - 1))) continue;
                    const int ak = target::kind_at(a);
                    if (v.own_at(a) && (ak == kind_rook || ak == kind_dragon))
                        plan_add(a, z, 50, 47, 0, 0);
                }
                const int next = z + v.back;
                const bool blocked = !v.empty_at(next) || v.enemy_count(next) > 0;
                if (blocked && (lances > 0 || rooks > 0) && v.rank_seen(z) >= v.rank_seen(e)) {
                    if (lances > 0) plan_add(hand_slot(v.si, kind_lance), z, 50, 47, 0, 0);
                    if (rooks > 0) plan_add(hand_slot(v.si, kind_rook), z, 50, 47, 0, 0);
                    break;
                }
            }
        }
    }
}

namespace {

const plan_built_rule play_rules[] = {
    {plan_order::full, 33, [](const plan_rule_call&) { plan_clear_pawn_path(); }},
    {plan_order::full, 52, [](const plan_rule_call&) { plan_lance_rook_file_drop(); }},
    {plan_order::full, 54, [](const plan_rule_call&) { plan_bishop_lines(); }},
    {plan_order::full, 112, [](const plan_rule_call&) { plan_promoted_approach(); }},
    {plan_order::mid, 20, [](const plan_rule_call&) { plan_bishop_lines(); }},
};

}  // namespace

const plan_rule_set plan_rules_play = {play_rules, sizeof play_rules / sizeof play_rules[0]};

}  // namespace quendo
