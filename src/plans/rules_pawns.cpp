// Pawn plans: attacks on knights and silvers, pawn pushes and pawn strikes.
#include "plans/rules_pawns.h"

#include "movegen/attack_moves.h"
#include "plans/plan_list.h"
#include "plans/plan_registry.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/material_tests.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {
namespace {

// The examined side as the rules read it: own is plan_context's side, enemy the other. The
// readers are plan_view's under the names these rules were written with.
struct pawn_view {
    int side = plan_context.side_colour;
    int enemy = plan_context.enemy_colour;
    int si = plan_context.side_index;
    int ei = plan_context.enemy_index;
    int fwd = plan_context.forward_step;
    int back = plan_context.backward_step;
    // 0 when the enemy king is not on the board; the rules only measure distances to it.
    int enemy_king = plan_view::enemy_king();

    static int own_count(int s) { return plan_view::own(s); }
    static int enemy_count(int s) { return plan_view::opp(s); }
    static int own_first(int s) { return plan_view::own_first(s); }
    static int enemy_first(int s) { return plan_view::opp_first(s); }
    static int enemy_attacker(int s, int i) { return plan_view::opp_attacker(s, i); }
    static bool own_at(int s) { return plan_view::is_own(s); }
    static bool enemy_at(int s) { return plan_view::is_enemy(s); }
    static bool empty_at(int s) { return plan_view::is_empty(s); }
    static bool own_pawn_at(int s) { return plan_view::own_piece(s, kind_pawn); }
    static bool enemy_code_at(int s, int kind) { return plan_view::enemy_piece(s, kind); }
    // The kind (with promotion) on the square, 0 for empty and off-board squares.
    static int kind_at(int s) { return plan_view::kind_at(s); }
    static int pawns_in_hand() { return plan_view::own_hand(kind_pawn); }
    static int pawn_slot() { return plan_view::own_slot(kind_pawn); }
    // The square on the same file at rank r as the side counts ranks (its own rank 9 at home).
    int square(int file, int rank) const { return make_square(file, side ? rank : 10 - rank); }
    // The rank of the square counted from the enemy's back rank.
    static int rank_seen(int s) { return plan_view::view_rank(s); }
};

int value_of_kind(int kind) {
    return capture_value[kind & 0x0F];
}

// The enemy attackers of the square below its count, skipping the x-ray repeat of the entry
// just before (a slider behind an own piece lists that piece twice).
bool all_enemy_attackers_pay(const pawn_view& v, int square, int minimum) {
    const int n = v.enemy_count(square);
    for (int i = 0; i < n; ++i) {
        const int a = v.enemy_attacker(square, i);
        if (i > 0 && a == v.enemy_attacker(square, i - 1)) continue;
        if (threat_value(a, square) < minimum) return false;
    }
    return true;
}

// ---- plan_pawn_hits_guard ----------------------------------------------------------------

// The lance and knight moves of the side that attack n strongly (score 50 or more), kept from
// one gen_attack_moves call.
struct strong_attacks {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

void collect_lance_knight_attacks(const pawn_view& v, int n, strong_attacks& out) {
    out.count = 0;
    gen_attack_moves(n, v.side, 0);
    for (int i = 0; i < attack_move_list.count; ++i) {
        const attack_move_entry& e = attack_move_list.entry[i];
        if (e.score < 50) continue;
        const int code = cur_board[e.from];
        if (!is_piece(code)) continue;
        const int kind = kind_of(code);
        if (kind == kind_lance || kind == kind_knight) out.entry[out.count++] = e;
    }
}

void pawn_hits_guard_piece(const pawn_view& v, int n) {
    const int code = cur_board[n];
    const bool knight = kind_of(code) == kind_knight;
    if (game_stage == 3 && knight && target::file_distance(n, v.enemy_king) > 4 &&
        v.own_count(n) > 0 && v.enemy_count(n) == 0)
        return;
    const int f = n + v.back;
    if (!is_board_square(f)) return;
    if (!v.empty_at(f) && !(v.enemy_at(f) && v.own_pawn_at(f + v.back))) return;
    const int ec = v.enemy_count(f);
    if (!(!knight && ec == 1) && v.own_count(f) < ec && !all_enemy_attackers_pay(v, f, 1)) return;
    const bool shallow = !knight && cur_ply <= 1 && game_stage <= 1;
    bool drop = false, push = false;
    if (v.pawns_in_hand() > 0 && !has_pawn_in_file(f, v.side))
        drop = true;
    else if (v.own_pawn_at(f + v.back))
        push = true;
    else if (!shallow)
        return;

    sq_list guarded;
    piece_control(n, guarded);
    strong_attacks attacks;
    bool attacks_read = false;
    for (int gi = 0; gi < guarded.count; ++gi) {
        const int g = guarded.square[gi];
        if (v.own_at(g)) continue;
        if (game_stage == 3 && v.empty_at(g)) continue;
        if (v.own_count(g) != v.enemy_count(g)) {
            // A square the silver alone guards counts when an own bishop behind the silver
            // would take over the attack once the silver is driven off.
            const int dir = line_step_between(n, g);
            const int behind = v.own_first(n);
            const int bk = v.kind_at(behind);
            if (knight || v.enemy_count(g) != 1 || v.own_count(g) != 0 || dir == 1 || dir == -1 ||
                dir == 0 || (bk != kind_bishop && bk != kind_horse) ||
                line_step_between(behind, n) != dir)
                continue;
        }
        if (push && g == f) continue;
        int val = value_of_kind(v.kind_at(g)) - 1;
        bool promotes = false;
        if (v.empty_at(g) || v.kind_at(g) == kind_pawn) {
            const int a = v.own_first(g);
            if (is_board_square(a) && promotion_status_at(a, g) != 0) {
                promotes = true;
                const int ac = cur_board[a];
                val += promo_gain[kind_of(ac)];
                if (kind_of(ac) == kind_knight && v.enemy_code_at(a + v.fwd, kind_pawn))
                    val += value_of_kind(kind_knight);
            }
        }
        if (promotes ? val < 0 : val <= 0) continue;
        if (game_stage == 3 && val <= 1) continue;
        if (push) {
            bool g_defends_f = false;
            for (int i = 0; i < ec; ++i)
                if (v.enemy_attacker(f, i) == g) g_defends_f = true;
            if (!(v.own_count(f) <= 1 && g_defends_f)) {
                const int from = f + v.back;
                plan_add(from, promotion_status_at(from, f) != 0 ? f | 0x80 : f, val, 30, g, n);
            }
        }
        if (drop) plan_add(v.pawn_slot(), f, val, 27, g, n);
        if (shallow) {
            if (!attacks_read) {
                collect_lance_knight_attacks(v, n, attacks);
                attacks_read = true;
            }
            for (int i = 0; i < attacks.count; ++i)
                plan_add(attacks.entry[i].from, attacks.entry[i].to, val + value_of_kind(kind_pawn),
                         30, g, n);
        }
    }
}

// ---- plan_attack_knight ------------------------------------------------------------------

void attack_knight_at(const pawn_view& v, int n, int quick) {
    if (v.enemy_count(n) == 0 && v.own_count(n) > 0) return;
    if (game_stage == 3 && target::file_distance(n, v.enemy_king) > 4 && hand_has_knight_and_more())
        return;
    const int f = n + v.back, f2 = f + v.back, f3 = f2 + v.back;
    if (!is_board_square(f)) return;
    const int oc = v.own_count(f), ec = v.enemy_count(f);
    if (ec > oc) {
        if (ec >= 3) return;
        if (!all_enemy_attackers_pay(v, f, 2)) return;
    }

    int mode = 0, step = 0;
    bool hit = false;
    const int pawns = v.pawns_in_hand();
    const int fk = v.kind_at(f);
    if (v.empty_at(f)) {
        if (pawns > 0 && !has_pawn_in_file(f, v.side)) {
            mode = 1;
        } else if (v.own_pawn_at(f2)) {
            if (ec < oc) {
                mode = 2;
            } else if (ec == oc && hand_count(v.si, kind_knight) > 0 && pawns > 0) {
                // A knight dropped on a square attacking f would back the push.
                for (int jump : {12 * v.back, -8 * v.back}) {
                    const int k = step_from(f, jump);
                    if (v.empty_at(k) && v.enemy_count(k) == 0) mode = 2;
                }
            }
        }
    } else if (v.enemy_at(f) && v.own_pawn_at(f2)) {
        if (ec < oc) mode = 2;
    } else if (fk == kind_pawn && v.empty_at(f2)) {
        if (pawns > 0 && v.own_pawn_at(f3) && v.enemy_count(f2) <= v.own_count(f2))
            step = 1;
        else if (pawns >= 2 && v.enemy_count(f2) <= v.own_count(f2) + 1 &&
                 !has_pawn_in_file(f2, v.side))
            step = 2;
    } else if (v.own_at(f) && fk != kind_pawn) {
        hit = pawns > 0 && !has_pawn_in_file(f, v.side);
    }

    const int pawn_gain = promo_gain[kind_pawn];
    const int pawn_value = value_of_kind(kind_pawn);
    const bool zone_ok = game_stage < 2 || king_zone_attack_level(v.side, n) > 1;
    if (v.enemy_count(n) <= v.own_count(n) && in_promotion_zone(v.side, n)) {
        if (mode == 1) {
            if (zone_ok) plan_add(v.pawn_slot(), f, pawn_gain, 2, 0, 0);
        } else if (mode == 2) {
            if (zone_ok) plan_add(f2, f, pawn_gain, 2, 0, 0);
        } else if (step != 0) {
            const int score =
                pawn_gain - pawn_value + (target::distance(n, v.enemy_king) <= 2 ? 10 : 0);
            if (step == 1) plan_add(f3, f2, score, 7, 0, 0);
            if (step == 2) plan_add(v.pawn_slot(), f2, score, 7, 0, 0);
        }
    }
    if (v.enemy_count(n) == 1 && v.own_count(n) == 0 && mode == 2) {
        const int k = v.kind_at(v.own_first(f2));
        if ((k == kind_lance || k == kind_rook || k == kind_dragon) && zone_ok)
            plan_add(f2, f, pawn_gain, 2, 0, 0);
    }

    // Trap test: the knight is done when it can take a knight or better, or reach a square
    // the examined side neither closes with a pawn nor out-covers.
    sq_list targets;
    piece_targets(n, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (v.kind_at(t) >= kind_knight) return;
        if (v.own_pawn_at(v.own_first(t))) continue;
        if (v.enemy_count(t) > v.own_count(t)) return;
    }

    const int trapped = value_of_kind(kind_knight) - pawn_value;
    if (mode == 1) {
        plan_add(v.pawn_slot(), f, trapped, 10, 0, 0);
    } else if (mode == 2) {
        plan_add(f2, f, trapped, 10, 0, 0);
    } else if (step != 0 && search_depth < 4 && v.rank_seen(n) <= 4) {
        const int score = value_of_kind(kind_knight) - 2 * pawn_value;
        if (step == 1) plan_add(f3, f2, score, 7, 0, 0);
        if (step == 2) plan_add(v.pawn_slot(), f2, score, 7, 0, 0);
    } else if (hit && !(game_stage == 3 && quick > 0)) {
        // The own piece in front of the knight steps away so that a pawn can be dropped there;
        // a bishop or silver must not leave an empty square behind it that only it guards.
        const int fc = cur_board[f];
        if (kind_of(fc) == kind_bishop || kind_of(fc) == kind_silver) {
            for (int behind : {f + v.back + 10, f + v.back - 10})
                if (v.empty_at(behind) && v.own_count(behind) == 1 && v.own_first(behind) == f)
                    return;
        }
        sq_list moves;
        move_targets(f, v.side, moves);
        for (int i = 0; i < moves.count; ++i) {
            const int m = moves.square[i];
            if (m == n) continue;
            if (is_safe_move(f, m) && threat_value(f, m) <= 2) plan_add(f, m, trapped, 31, 0, 0);
        }
    }
}

}  // namespace

int hand_has_knight_and_more() {
    const int si = plan_context.side_index;
    const int knights = hand_count(si, kind_knight);
    return knights > 0 && knights + hand_count(si, kind_silver) + hand_count(si, kind_gold) >= 3
               ? 1
               : 0;
}

void plan_pawn_hits_guard() {
    if (exchange_rich) return;
    refresh_cur_pointers();
    const pawn_view v;
    for (int slot = 23; slot <= 30; ++slot) {
        const int n = cur_piece_list[slot];
        if (!is_board_square(n)) continue;
        const int code = cur_board[n];
        if (!v.enemy_at(n) || (kind_of(code) != kind_knight && kind_of(code) != kind_silver))
            continue;
        pawn_hits_guard_piece(v, n);
    }
}

void plan_attack_knight(int quick) {
    if (exchange_rich) return;
    refresh_cur_pointers();
    const pawn_view v;
    for (int slot = 23; slot <= 26; ++slot) {
        const int n = cur_piece_list[slot];
        if (!is_board_square(n) || cur_board[n] != make_piece(v.enemy, kind_knight)) continue;
        attack_knight_at(v, n, quick);
    }
}

void plan_pawn_push_at_piece() {
    if (best_gain >= 30 || search_depth > 5 || (game_stage == 3 && search_depth > 3)) return;
    refresh_cur_pointers();
    const pawn_view v;
    for (int file = 1; file <= 9; ++file) {
        const int i = make_square(file, 5);
        if (!v.own_pawn_at(i)) continue;
        const int t = i + v.fwd, x = t + v.fwd;
        if (v.own_count(t) < 2 || !(v.empty_at(t) || v.enemy_at(t))) continue;
        if (!v.enemy_at(x) || v.kind_at(x) == kind_pawn) continue;
        plan_add(i, t, value_of_kind(v.kind_at(x)), 195, 0, 0);
    }
}

void plan_pawn_drop_strike() {
    refresh_cur_pointers();
    const pawn_view v;
    if (v.pawns_in_hand() == 0 || best_gain >= 30 || search_depth > 5 ||
        (game_stage == 3 && search_depth > 3))
        return;
    for (int file = 1; file <= 9; ++file) {
        const int i = v.square(file, 4);
        if (!v.empty_at(i)) continue;
        const int oc = v.own_count(i), ec = v.enemy_count(i);
        if (oc < ec && (oc == 0 || v.kind_at(v.own_first(i)) >= v.kind_at(v.enemy_first(i))))
            continue;
        if (ec > 0 && v.kind_at(v.enemy_first(i)) == kind_pawn) continue;
        if (v.kind_at(i + 2 * v.fwd) == kind_pawn) continue;
        if ((search_depth > 4 || game_stage == 3) && target::file_distance(i, v.enemy_king) > 1)
            continue;
        if (has_pawn_in_file(i, v.side) || is_pawn_drop_mate(v.pawn_slot(), i)) continue;
        const int ahead = i + v.fwd;
        if (v.enemy_count(ahead) == 0) continue;
        const int score = 3 + (v.enemy_at(ahead) ? base_value[v.kind_at(ahead)] : 0);
        plan_add(v.pawn_slot(), i, score, 28, 0, 0);
    }
}

void plan_corner_pawn_push(int quick) {
    if (game_stage >= 2 && quick > 0) return;
    refresh_cur_pointers();
    const pawn_view v;
    // Sente looks at its far corners from rank 2 down, file 1 first; gote walks its own
    // lists, also file 1 first but from rank 6 up, so its order is not sente's mirrored.
    static const int sente_corners[2][3] = {{12, 13, 14}, {92, 93, 94}};
    static const int gote_corners[2][3] = {{16, 17, 18}, {96, 97, 98}};
    const auto& corners = v.side ? sente_corners : gote_corners;
    for (const auto& corner : corners)
        for (int s : corner)
            if (corner_pawn_push(s, v.back)) break;
}

int corner_pawn_push(int s, int a) {
    refresh_cur_pointers();
    const pawn_view v;
    const int kind = v.kind_at(s);
    if (!v.enemy_at(s) || (kind != kind_bishop && kind != kind_knight)) return 0;
    if (v.enemy_count(s + a) != 0) return 0;
    if (game_stage == 3 && kind == kind_knight && target::file_distance(s, v.enemy_king) > 4 &&
        v.own_count(s) > 0 && v.enemy_count(s) == 0)
        return 0;
    int p = s + a;
    if (!v.enemy_code_at(p, kind_pawn)) {
        p = s + 2 * a;
        if (!(cur_ply <= 4 && game_stage <= 2) || v.enemy_count(p) != 0 ||
            !v.enemy_code_at(p, kind_pawn))
            return 0;
    }
    const int e = p + a;
    if (!v.empty_at(e) || v.enemy_count(e) > v.own_count(e)) return 0;
    if (!v.own_pawn_at(e + a)) return 0;
    plan_add(e + a, e, 5, 15, 0, 0);
    return 1;
}

void plan_take_knight_guarded_pawn() {
    refresh_cur_pointers();
    const pawn_view v;
    for (int file = 1; file <= 9; ++file) {
        const int i = v.square(file, 3);
        if (!v.enemy_code_at(i, kind_pawn)) continue;
        if (v.own_count(i) != 1 || v.enemy_count(i) != 1) continue;
        if (v.kind_at(v.enemy_first(i)) != kind_knight) continue;
        if (has_pawn_in_file(i, v.side) && !v.own_pawn_at(i + 2 * v.back)) continue;
        const int a = v.own_first(i);
        const int ak = v.kind_at(a);
        if (ak >= kind_bishop || (game_stage >= 2 && ak >= kind_silver)) continue;
        const int score = promo_gain[kind_pawn] - promo_gain[ak] + value_of_kind(kind_pawn);
        plan_add(a, i, score, 9, 0, 0);
        if (promotion_status_at(a, i) != 0) plan_add(a, i | 0x80, score, 9, 0, 0);
    }
}

void plan_pawn_hits_knight_guard() {
    if (game_stage == 3 && cur_ply > 3) return;
    refresh_cur_pointers();
    const pawn_view v;
    for (int file = 1; file <= 9; ++file) {
        const int i = v.square(file, 4);
        if (!v.own_pawn_at(i)) continue;
        const int t = i + v.fwd;
        if (!(v.empty_at(t) || v.enemy_at(t))) continue;
        if (v.pawns_in_hand() == 0 && !v.enemy_code_at(t, kind_pawn)) continue;
        const int ec = v.enemy_count(t), oc = v.own_count(t);
        if (ec < 1 || ec > oc || v.kind_at(v.enemy_first(t)) != kind_knight) continue;
        if (ec == 1 && oc != 1) continue;
        if (v.own_count(i) == 0 && v.enemy_count(i) != 0) continue;
        int score = promo_gain[kind_pawn] - value_of_kind(kind_pawn);
        if (v.enemy_at(t)) score += value_of_kind(v.kind_at(t));
        if (target::distance(t, v.enemy_king) <= 1) score += 5;
        plan_add(i, t | 0x80, score, 6, 0, 0);
    }
}

void plan_pawn_advance_safe() {
    const bool had_plans = plan_list.count > 0;
    refresh_cur_pointers();
    const pawn_view v;
    for (int file = 2; file <= 8; ++file) {
        const int i = make_square(file, 5);
        if (!v.own_pawn_at(i)) continue;
        const int t1 = i + v.fwd, t2 = t1 + v.fwd;
        if (!(v.empty_at(t1) || v.enemy_at(t1))) continue;
        if (v.enemy_count(t1) > v.own_count(t1)) continue;
        if (v.enemy_count(t1) > 0 && v.enemy_code_at(v.enemy_first(t1), kind_pawn)) continue;
        if (!(v.empty_at(t2) || v.enemy_at(t2))) continue;
        const int behind = v.kind_at(v.own_first(i));
        // A lance or rook behind the pawn backs it up the file: one more enemy guard is fine.
        const int slack = v.own_count(t1) > 0 && (behind == kind_lance || behind == kind_rook);
        if (v.enemy_count(t2) > v.own_count(t2) + slack) continue;
        if ((own_best_gain > 2 || had_plans) && zone_attack_level(v.side, t2) <= 1) continue;
        gen_attack_moves(t2, v.enemy, 0);
        bool attacked = false;
        for (int k = 0; k < attack_move_list.count; ++k)
            if (attack_move_list.entry[k].score >= 50) attacked = true;
        if (attacked) continue;
        plan_add(i, t1, promo_gain[kind_pawn], 6, 0, 0);
    }
}

namespace {

const plan_built_rule pawn_rules[] = {
    {plan_order::full, 2, [](const plan_rule_call& c) { plan_attack_knight(c.quick); }},
    {plan_order::full, 4, [](const plan_rule_call&) { plan_pawn_drop_strike(); }},
    {plan_order::full, 5, [](const plan_rule_call&) { plan_pawn_push_at_piece(); }},
    {plan_order::full, 6, [](const plan_rule_call&) { plan_pawn_advance_safe(); }},
    {plan_order::full, 7, [](const plan_rule_call&) { plan_pawn_hits_guard(); }},
    {plan_order::full, 56, [](const plan_rule_call& c) { plan_corner_pawn_push(c.quick); }},
    {plan_order::full, 57, [](const plan_rule_call&) { plan_pawn_hits_knight_guard(); }},
    {plan_order::full, 58, [](const plan_rule_call&) { plan_take_knight_guarded_pawn(); }},
    {plan_order::short_order, 2, [](const plan_rule_call& c) { plan_attack_knight(c.quick); }},
    {plan_order::mid, 1, [](const plan_rule_call& c) { plan_attack_knight(c.quick); }},
    {plan_order::mid, 5, [](const plan_rule_call&) { plan_pawn_hits_guard(); }},
    {plan_order::mid, 18, [](const plan_rule_call&) { plan_pawn_drop_strike(); }},
};

}  // namespace

const plan_rule_set plan_rules_pawns = {pawn_rules, sizeof pawn_rules / sizeof pawn_rules[0]};

}  // namespace quendo
