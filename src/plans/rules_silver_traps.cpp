// Silver traps: an enemy silver with no retreat, a silver with a single guard, and the own
// silver's promoting retreat that forks.
#include "plans/rules_silver_traps.h"

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

constexpr int first_silver_slot = 27;
constexpr int last_silver_slot = 30;

using namespace plan_view;

// The square d away from s, d written as for sente: gote's board is sente's turned round.
int rel(int s, int d) {
    return s + off(d);
}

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
    if (!is_empty(x) && !is_own(x)) return 0;
    // A cheap attacker (pawn, lance, knight, king or their promotions) makes the square
    // unusable whatever the counts say.
    if (own(x) > 0 && code_mod8(own_first(x)) < 4) return 0;
    return own(x) <= opp(x) ? 1 : 0;
}

int silver_can_escape_to(int x) {
    if (!is_board_square(x) || is_enemy(x)) return 0;
    return opp(x) == 1 && own(x) != 0 ? 0 : 1;
}

int square_denied(int x) {
    if (is_enemy(x)) return 1;
    if (opp(x) <= own(x)) return 1;
    return own(x) > 0 && code_mod8(own_first(x)) == 1 ? 1 : 0;
}

// ---- plan_silver_pawn_wedge ----------------------------------------------------------------

// The enemy silver has its own pieces on both sides; a pawn in front of it (from the silver's
// view) takes its forward moves, and when its other squares are covered it is lost.
void plan_silver_pawn_wedge() {
    if (own_hand(kind_pawn) < 1) return;
    for_each_silver(enemy_colour(), true, [&](int s) {
        const int m = s + back();
        if (!is_empty(m)) return;
        const int n = m + back();
        int from = 0;
        bool promoting = false;
        if (own_piece(n, kind_pawn)) {
            from = n;
            promoting = in_promotion_zone(side_colour(), m);
        } else {
            if (!is_empty(n) || own_hand(kind_pawn) < 2 || has_pawn_in_file(m, side_colour()))
                return;
            from = own_slot(kind_pawn);
        }
        if (!(opp(n) < own(n))) return;
        if (!is_enemy(s + 10) || !is_enemy(s - 10)) return;
        // A promoted pawn covers the diagonals behind it itself.
        if (!promoting)
            for (int d : {-11, 9, -9, 11})
                if (piece_can_escape_to(rel(s, d))) return;
        for (int d : {-8, 12})
            if (piece_can_escape_to(rel(s, d))) return;
        for (int i = 0; i < opp(m); ++i) {
            const int a = opp_attacker(m, i);
            if (a == s) continue;
            if ((a == s + 10 || a == s - 10) && enemy_piece(a, kind_gold)) continue;
            return;
        }
        plan_add(from, promoting ? m | promote_flag : m, pv(kind_silver) - pv(kind_pawn),
                 plan_reason::silver_pawn_wedge, s, 0);
    });
}

// ---- plan_rook_drop_silver_trap ------------------------------------------------------------

void plan_rook_drop_silver_trap() {
    if (own_hand(kind_rook) < 1) return;
    for_each_silver(enemy_colour(), false, [&](int s) {
        if (opp(s) != 0 || own(s) != 0) return;
        const int f = s + fwd();
        if (!is_empty(f) || opp(f) != 0) return;
        if (opp(rel(s, -11)) >= 2 || opp(rel(s, 9)) >= 2) return;
        for (int d : {1, 11, -9})
            if (silver_can_escape_to(rel(s, d))) return;
        plan_add(own_slot(kind_rook), f, 10, plan_reason::rook_drop_silver_trap, s, 0);
    });
}

// ---- plan_attack_lone_guard_hub ------------------------------------------------------------

void plan_attack_lone_guard_hub() {
    for_each_silver(enemy_colour(), true, [&](int s) {
        if (own(s) == 0 || opp(s) != 1) return;
        const int g = opp_first(s);
        if (enemy_piece(g, kind_gold) || enemy_piece(g, kind_rook)) plan_silver_gold_exchange(s, g);
    });
}

void plan_silver_gold_exchange(int s, int g) {
    const struct { int t, partner, beside; } choices[] = {{9, 20, 10}, {-11, -20, -10}};
    for (const auto& c : choices) {
        const int t = rel(s, c.t);
        if (!(is_empty(t) || t == g)) continue;
        if (opp(t) >= 2) continue;
        if (!enemy_piece(rel(s, c.partner), kind_rook)) continue;
        if (!is_piece(target::piece_at(rel(s, c.beside)))) continue;
        const int a = own_first(s);
        if (!is_own(a)) return;
        plan_add(a, promoting_when_allowed(a, s),
                 pv(kind_silver) - pv(target::kind_at(a)) + 5 + pv(kind_gold),
                 plan_reason::silver_gold_exchange, t, 0);
        return;
    }
}

// ---- plan_silver_rook_drop -----------------------------------------------------------------

void plan_silver_rook_drop() {
    if (own_hand(kind_rook) < 1) return;
    const int rook = own_slot(kind_rook);
    for_each_silver(enemy_colour(), false, [&](int s) {
        if (own(s) != 0 || opp(s) != 0) return;
        const int b = s + back();
        // The rook behind the silver hits the bishop in front of it once the silver moves.
        const int a = s + fwd();
        if (enemy_piece(b, kind_bishop) && is_empty(a) && opp(a) == 0)
            plan_add(rook, a, 10, plan_reason::silver_rook_skewer_drop, s, b);
        if (view_rank(s) != 1 || !square_denied(b)) return;
        // A rook beside the silver covers the forward diagonal on its side; the other one
        // must already be denied.
        const int left = rel(s, -10), right = rel(s, 10);
        if (square_denied(rel(b, 10)) && is_empty(left) && opp(left) == 0)
            plan_add(rook, left, 10, plan_reason::silver_rook_side_drop, s, 0);
        if (square_denied(rel(b, -10)) && is_empty(right) && opp(right) == 0)
            plan_add(rook, right, 10, plan_reason::silver_rook_side_drop, s, 0);
    });
}

// ---- plan_tokin_beside_silver --------------------------------------------------------------

void plan_tokin_beside_silver() {
    const int king = placed_enemy_king();
    for_each_silver(enemy_colour(), false, [&](int s) {
        plan_tokin_behind_silver(s);
        for (int d : {-10, 10}) {
            const int x = rel(s, d);
            if (!(is_empty(x) || is_enemy(x))) continue;
            if (!(opp(x) < own(x))) continue;
            const int a = own_first(x);
            if (!is_own(a) || !is_small_promoted(target::kind_at(a))) continue;
            sq_list targets;
            move_targets(s, enemy_colour(), targets);
            if (targets.count > 2) return;
            for (int i = 0; i < targets.count; ++i) {
                const int u = targets.square[i];
                const bool safe = is_safe_move(s, u) != 0;
                // The silver can step safely straight ahead: it is not trapped.
                if (safe && u == s + back()) return;
                if (!safe || file_of(u) == file_of(x)) {
                    const int bonus = target::distance(s, king) <= 2 ? 5 : 0;
                    plan_add(a, x, pv(kind_silver) - pv(target::kind_at(a)) + bonus,
                             plan_reason::tokin_beside_silver, s, 0);
                    break;
                }
            }
        }
    });
}

void plan_tokin_behind_silver(int s) {
    const int f = s + fwd();
    if (!(is_empty(f) || is_enemy(f))) return;
    if (!(opp(f) < own(f))) return;
    const int a = own_first(f);
    if (!is_own(a) || !is_small_promoted(target::kind_at(a))) return;
    sq_list targets;
    move_targets(s, enemy_colour(), targets);
    if (targets.count > 2) return;
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        if (is_safe_move(s, u) && view_rank(u) > view_rank(s)) return;
    }
    plan_add(a, f, pv(kind_silver) - pv(target::kind_at(a)), plan_reason::tokin_behind_silver, s,
             0);
}

// ---- plan_silver_retreat_hub ---------------------------------------------------------------

void plan_silver_retreat_hub() {
    if (game_stage > 1 || best_gain > 1) return;
    for_each_silver(side_colour(), false, [&](int s) {
        if (view_rank(s) > 3) return;
        silver_retreat_square(s, rel(s, -9));
        silver_retreat_square(s, rel(s, 11));
    });
}

void silver_retreat_square(int s, int t) {
    if (!is_empty(t)) return;
    const int b = t + fwd();
    if (!enemy_piece(b, kind_bishop)) return;
    plan_silver_promote_fork(s, t, b, rel(0, -9));
    plan_silver_promote_fork(s, t, b, rel(0, 11));
}

// d is the step from the bishop to the pawn as the board has it (already turned for gote).
void plan_silver_promote_fork(int s, int t, int b, int d) {
    if (!enemy_piece(b + d, kind_pawn) || opp(b + d) >= 2) return;
    if (!is_enemy(b - d)) return;
    plan_add(s, t | promote_flag, pv(kind_pawn) + promo_gain[kind_silver],
             plan_reason::silver_promote_fork, 0, 0);
}

}  // namespace quendo
