// Silver traps: an enemy silver with no retreat, a silver with a single guard, and the own
// silver's promoting retreat that forks.
#include "plans/rules_silver_traps.h"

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
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {
namespace {

constexpr int first_silver_slot = 27;
constexpr int last_silver_slot = 30;

// The examined side as the rules read it: own is plan_context's side, enemy the other.
struct silver_view {
    int side = plan_context.side_colour;
    int enemy = plan_context.enemy_colour;
    int si = plan_context.side_index;
    int ei = plan_context.enemy_index;
    int fwd = plan_context.forward_step;
    int back = plan_context.backward_step;

    // The square d away from s, d written as for sente: gote's board is sente's turned round.
    static int rel(int s, int d) { return s + plan_view::off(d); }
    // The rank as sente counts it: 1 is the enemy's back rank.
    static int rank_seen(int s) { return plan_view::view_rank(s); }

    static int own_count(int s) { return plan_view::own(s); }
    static int enemy_count(int s) { return plan_view::opp(s); }
    static int own_first(int s) { return plan_view::own_first(s); }
    static int enemy_first(int s) { return plan_view::opp_first(s); }
    static int enemy_attacker(int s, int i) { return plan_view::opp_attacker(s, i); }
    static bool empty_at(int s) { return plan_view::is_empty(s); }
    static bool own_at(int s) { return plan_view::is_own(s); }
    static bool enemy_at(int s) { return plan_view::is_enemy(s); }
    // The square holds a piece of that side with exactly that kind (promotion included).
    static bool enemy_kind(int s, int kind) { return plan_view::enemy_piece(s, kind); }
    static bool own_kind(int s, int kind) { return plan_view::own_piece(s, kind); }
    static int hand(int kind) { return plan_view::own_hand(kind); }
    static int slot(int kind) { return plan_view::own_slot(kind); }
};

int pv(int kind) {
    return capture_value[kind & 0x0F];
}
// The code of the piece on the square modulo 8, the low bits the escape tests look at.
int code_mod8(int s) {
    return target::piece_at(s) & 7;
}
// Tokin, promoted lance and promoted knight: pieces that move like a gold but are worth
// little, so they can walk up to a silver.
bool is_small_promoted(int kind) {
    return kind == kind_tokin || kind == kind_promoted_lance || kind == kind_promoted_knight;
}
int to_promoting_when_allowed(int from, int to) {
    return promotion_status_at(from, to) != 0 ? to | promote_flag : to;
}

// Calls fn(s) for each silver of the side on the board; promoted ones when asked.
template <typename Fn>
void for_each_silver(int side, bool with_promoted, Fn fn) {
    for (int slot = first_silver_slot; slot <= last_silver_slot; ++slot) {
        const int s = cur_piece_list[slot];
        if (!target::side_piece_at(s, side)) continue;
        const int kind = target::kind_at(s);
        if (kind == kind_silver || (with_promoted && kind == kind_promoted_silver)) fn(s);
    }
}

}  // namespace

// ---- Square tests --------------------------------------------------------------------------

int piece_can_escape_to(int x) {
    const silver_view v;
    if (!v.empty_at(x) && !v.own_at(x)) return 0;
    // A cheap attacker (pawn, lance, knight, king or their promotions) makes the square
    // unusable whatever the counts say.
    if (v.own_count(x) > 0 && code_mod8(v.own_first(x)) < 4) return 0;
    return v.own_count(x) <= v.enemy_count(x) ? 1 : 0;
}

int silver_can_escape_to(int x) {
    const silver_view v;
    if (!is_board_square(x) || v.enemy_at(x)) return 0;
    return v.enemy_count(x) == 1 && v.own_count(x) != 0 ? 0 : 1;
}

int square_denied(int x) {
    const silver_view v;
    if (v.enemy_at(x)) return 1;
    if (v.enemy_count(x) <= v.own_count(x)) return 1;
    return v.own_count(x) > 0 && code_mod8(v.own_first(x)) == 1 ? 1 : 0;
}

// ---- plan_silver_pawn_wedge ----------------------------------------------------------------

// The enemy silver has its own pieces on both sides; a pawn in front of it (from the silver's
// view) takes its forward moves, and when its other squares are covered it is lost.
void plan_silver_pawn_wedge() {
    const silver_view v;
    if (v.hand(kind_pawn) < 1) return;
    for_each_silver(v.enemy, true, [&](int s) {
        const int m = s + v.back;
        if (!v.empty_at(m)) return;
        const int n = m + v.back;
        int from = 0;
        bool promoting = false;
        if (v.own_kind(n, kind_pawn)) {
            from = n;
            promoting = in_promotion_zone(v.side, m);
        } else {
            if (!v.empty_at(n) || v.hand(kind_pawn) < 2 || has_pawn_in_file(m, v.side)) return;
            from = v.slot(kind_pawn);
        }
        if (!(v.enemy_count(n) < v.own_count(n))) return;
        if (!v.enemy_at(s + 10) || !v.enemy_at(s - 10)) return;
        // A promoted pawn covers the diagonals behind it itself.
        if (!promoting)
            for (int d : {-11, 9, -9, 11})
                if (piece_can_escape_to(v.rel(s, d))) return;
        for (int d : {-8, 12})
            if (piece_can_escape_to(v.rel(s, d))) return;
        for (int i = 0; i < v.enemy_count(m); ++i) {
            const int a = v.enemy_attacker(m, i);
            if (a == s) continue;
            if ((a == s + 10 || a == s - 10) && v.enemy_kind(a, kind_gold)) continue;
            return;
        }
        plan_add(from, promoting ? m | promote_flag : m, pv(kind_silver) - pv(kind_pawn), 103, s,
                 0);
    });
}

// ---- plan_rook_drop_silver_trap ------------------------------------------------------------

void plan_rook_drop_silver_trap() {
    const silver_view v;
    if (v.hand(kind_rook) < 1) return;
    for_each_silver(v.enemy, false, [&](int s) {
        if (v.enemy_count(s) != 0 || v.own_count(s) != 0) return;
        const int f = s + v.fwd;
        if (!v.empty_at(f) || v.enemy_count(f) != 0) return;
        if (v.enemy_count(v.rel(s, -11)) >= 2 || v.enemy_count(v.rel(s, 9)) >= 2) return;
        for (int d : {1, 11, -9})
            if (silver_can_escape_to(v.rel(s, d))) return;
        plan_add(v.slot(kind_rook), f, 10, 165, s, 0);
    });
}

// ---- plan_attack_lone_guard_hub ------------------------------------------------------------

void plan_attack_lone_guard_hub() {
    const silver_view v;
    for_each_silver(v.enemy, true, [&](int s) {
        if (v.own_count(s) == 0 || v.enemy_count(s) != 1) return;
        const int g = v.enemy_first(s);
        if (v.enemy_kind(g, kind_gold) || v.enemy_kind(g, kind_rook))
            plan_silver_gold_exchange(s, g);
    });
}

void plan_silver_gold_exchange(int s, int g) {
    const silver_view v;
    const struct { int t, partner, beside; } choices[] = {{9, 20, 10}, {-11, -20, -10}};
    for (const auto& c : choices) {
        const int t = v.rel(s, c.t);
        if (!(v.empty_at(t) || t == g)) continue;
        if (v.enemy_count(t) >= 2) continue;
        if (!v.enemy_kind(v.rel(s, c.partner), kind_rook)) continue;
        if (!is_piece(target::piece_at(v.rel(s, c.beside)))) continue;
        const int a = v.own_first(s);
        if (!v.own_at(a)) return;
        plan_add(a, to_promoting_when_allowed(a, s),
                 pv(kind_silver) - pv(target::kind_at(a)) + 5 + pv(kind_gold), 161, t, 0);
        return;
    }
}

// ---- plan_silver_rook_drop -----------------------------------------------------------------

void plan_silver_rook_drop() {
    const silver_view v;
    if (v.hand(kind_rook) < 1) return;
    const int rook = v.slot(kind_rook);
    for_each_silver(v.enemy, false, [&](int s) {
        if (v.own_count(s) != 0 || v.enemy_count(s) != 0) return;
        const int b = s + v.back;
        // The rook behind the silver hits the bishop in front of it once the silver moves.
        const int a = s + v.fwd;
        if (v.enemy_kind(b, kind_bishop) && v.empty_at(a) && v.enemy_count(a) == 0)
            plan_add(rook, a, 10, 130, s, b);
        if (v.rank_seen(s) != 1 || !square_denied(b)) return;
        // A rook beside the silver covers the forward diagonal on its side; the other one
        // must already be denied.
        const int left = v.rel(s, -10), right = v.rel(s, 10);
        if (square_denied(v.rel(b, 10)) && v.empty_at(left) && v.enemy_count(left) == 0)
            plan_add(rook, left, 10, 131, s, 0);
        if (square_denied(v.rel(b, -10)) && v.empty_at(right) && v.enemy_count(right) == 0)
            plan_add(rook, right, 10, 131, s, 0);
    });
}

// ---- plan_tokin_beside_silver --------------------------------------------------------------

void plan_tokin_beside_silver() {
    const silver_view v;
    const int enemy_king = target::king_square(v.enemy);
    for_each_silver(v.enemy, false, [&](int s) {
        plan_tokin_behind_silver(s);
        for (int d : {-10, 10}) {
            const int x = v.rel(s, d);
            if (!(v.empty_at(x) || v.enemy_at(x))) continue;
            if (!(v.enemy_count(x) < v.own_count(x))) continue;
            const int a = v.own_first(x);
            if (!v.own_at(a) || !is_small_promoted(target::kind_at(a))) continue;
            sq_list targets;
            move_targets(s, v.enemy, targets);
            if (targets.count > 2) return;
            for (int i = 0; i < targets.count; ++i) {
                const int u = targets.square[i];
                const bool safe = is_safe_move(s, u) != 0;
                // The silver can step safely straight ahead: it is not trapped.
                if (safe && u == s + v.back) return;
                if (!safe || file_of(u) == file_of(x)) {
                    const int bonus = target::distance(s, enemy_king) <= 2 ? 5 : 0;
                    plan_add(a, x, pv(kind_silver) - pv(target::kind_at(a)) + bonus, 90, s, 0);
                    break;
                }
            }
        }
    });
}

void plan_tokin_behind_silver(int s) {
    const silver_view v;
    const int f = s + v.fwd;
    if (!(v.empty_at(f) || v.enemy_at(f))) return;
    if (!(v.enemy_count(f) < v.own_count(f))) return;
    const int a = v.own_first(f);
    if (!v.own_at(a) || !is_small_promoted(target::kind_at(a))) return;
    sq_list targets;
    move_targets(s, v.enemy, targets);
    if (targets.count > 2) return;
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        if (is_safe_move(s, u) && v.rank_seen(u) > v.rank_seen(s)) return;
    }
    plan_add(a, f, pv(kind_silver) - pv(target::kind_at(a)), 177, s, 0);
}

// ---- plan_silver_retreat_hub ---------------------------------------------------------------

void plan_silver_retreat_hub() {
    if (game_stage > 1 || best_gain > 1) return;
    const silver_view v;
    for_each_silver(v.side, false, [&](int s) {
        if (v.rank_seen(s) > 3) return;
        silver_retreat_square(s, v.rel(s, -9));
        silver_retreat_square(s, v.rel(s, 11));
    });
}

void silver_retreat_square(int s, int t) {
    const silver_view v;
    if (!v.empty_at(t)) return;
    const int b = t + v.fwd;
    if (!v.enemy_kind(b, kind_bishop)) return;
    plan_silver_promote_fork(s, t, b, v.rel(0, -9));
    plan_silver_promote_fork(s, t, b, v.rel(0, 11));
}

// d is the step from the bishop to the pawn as the board has it (already turned for gote).
void plan_silver_promote_fork(int s, int t, int b, int d) {
    const silver_view v;
    if (!v.enemy_kind(b + d, kind_pawn) || v.enemy_count(b + d) >= 2) return;
    if (!v.enemy_at(b - d)) return;
    plan_add(s, t | promote_flag, pv(kind_pawn) + promo_gain[kind_silver], 59, 0, 0);
}

namespace {

const plan_built_rule silver_trap_rules[] = {
    {plan_order::full, 27, [](const plan_rule_call&) { plan_tokin_beside_silver(); }},
    {plan_order::full, 34, [](const plan_rule_call&) { plan_silver_retreat_hub(); }},
    {plan_order::full, 41, [](const plan_rule_call&) { plan_attack_lone_guard_hub(); }},
    {plan_order::full, 73, [](const plan_rule_call&) { plan_silver_rook_drop(); }},
    {plan_order::full, 89, [](const plan_rule_call&) { plan_silver_pawn_wedge(); }},
    {plan_order::full, 102, [](const plan_rule_call&) { plan_rook_drop_silver_trap(); }},
    {plan_order::mid, 27, [](const plan_rule_call&) { plan_tokin_beside_silver(); }},
};

}  // namespace

const plan_rule_set plan_rules_silver_traps = {
    silver_trap_rules, sizeof silver_trap_rules / sizeof silver_trap_rules[0]};

}  // namespace quendo
