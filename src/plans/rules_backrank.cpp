// Plan rules for the enemy king on its back rank.
//
// Offsets are written for sente (+1 one rank towards sente's camp, +10 one file higher) and
// turned for gote by the side's backward step; fixed squares s become 110 - s for gote.
#include "plans/rules_backrank.h"

#include <cstdint>
#include <initializer_list>

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/rules_backrank_front.h"
#include "plans/rules_castle_walls.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The square at a sente offset from s, as the examined side sees it; at(s) is the shared
// reading of a fixed sente square.
using plan_view::at;
int at(int s, int offset) {
    return s + offset * plan_context.backward_step;
}
// A drop of the kind on s when the side holds one.
void drop(int kind, int s, int score, int reason, int extra_square = 0) {
    if (own_hand(kind) != 0)
        plan_add(hand_slot(plan_context.side_index, kind), s, score, reason, extra_square, 0);
}
int to_if_possible(int from, int to) {
    return promotion_status_nodrop(from, to, cur_board[from]) != 0 ? to | promote_flag : to;
}
// The enemy king's square when it stands on its own back rank (rank 1 seen from sente, 9 from
// gote); 0 otherwise, also when it is not on the board at all.
int backrank_king() {
    const int e = plan_context.enemy_king_sq;
    if (!is_board_square(e)) return 0;
    return rank_of(e) == (sente_side() ? 1 : 9) ? e : 0;
}

// ---- The hub's own drops ---------------------------------------------------------------------

// With two attacking pieces in hand (a gold and a bishop, or two counting silvers and golds)
// the side drops on the square two in front of the king, or when that is not open, beside it.
void backrank_hub_drops(int t2) {
    const int golds = own_hand(kind_gold), silvers = own_hand(kind_silver);
    if (!((golds != 0 && own_hand(kind_bishop) != 0) || silvers + golds >= 2)) return;
    if (is_empty(t2) && opp(t2) <= own(t2)) {
        drop(kind_silver, t2, 30, plan_reason::backrank_drop);
        drop(kind_gold, t2, 30, plan_reason::backrank_drop);
        drop(kind_bishop, t2, 30, plan_reason::backrank_drop);
        return;
    }
    for (int s : {at(t2, 10), at(t2, -10)}) {
        if (!is_empty(s) || opp(s) > own(s)) continue;
        drop(silvers != 0 ? kind_silver : kind_gold, s, 30, plan_reason::backrank_drop);
        drop(kind_bishop, s, 30, plan_reason::backrank_drop);
    }
}

// ---- plan_backrank_gold_takes ----------------------------------------------------------------

// The capture of the piece on u by the side's first attacker there, when the enemy defends u
// at most once: an enemy gold always, any other piece only with a gold in hand to follow up.
void backrank_capture_step(int u) {
    if (!is_board_square(u) || opp(u) >= 2 || own(u) == 0) return;
    if (!enemy_piece(u, kind_gold) && !(is_enemy(u) && own_hand(kind_gold) != 0)) return;
    const int a = own_first(u);
    plan_add(a, promoting_when_allowed(a, u), value_at(u) + 20, plan_reason::backrank_gold_takes, 0,
             0);
}

// One side of an empty front square: the enemy gold beside the king (sente offset `gold`) and
// the two squares it stands guard over. A gold the side's rook does not reach along the rank
// leaves that side alone; on the first side examined it ends the rule.
struct gold_side {
    int gold, near, far;
};
bool backrank_take_gold_side(int e, int f, gold_side g, bool first) {
    const int q = at(e, g.gold);
    if (!enemy_piece(q, kind_gold)) return true;
    if (rook_on_same_rank(q) == 0) return !first;
    if (opp(f) == 2) {
        backrank_capture_step(at(e, g.near));
        backrank_capture_step(at(e, g.far));
    }
    return true;
}

}  // namespace

// ---- The corner group --------------------------------------------------------------------------

void plan_backrank_gold_drop(int a, int t) {
    if (!is_empty(t) || own(t) < opp(t) || !is_board_square(a) || own(a) != opp(a)) return;
    drop(kind_gold, t, 50, plan_reason::backrank_gold_drop);
}

// Drops onto s, and moves of every attacker except the king. The pawn drop is not tested for a
// pawn-drop mate: the corner squares it is used on never give check.
void plan_backrank_occupy(int s) {
    if (!is_board_square(s)) return;
    if (is_empty(s) && own(s) >= opp(s)) {
        if (has_pawn_in_file(s, side_colour()) == 0)
            drop(kind_pawn, s, 50, plan_reason::backrank_occupy);
        drop(kind_gold, s, 50, plan_reason::backrank_occupy);
        drop(kind_silver, s, 50, plan_reason::backrank_occupy);
    }
    if (is_own(s) || own(s) <= opp(s)) return;
    const int count = own(s);
    for (int i = 0; i < count; ++i) {
        const int a = attack_map.free.attacker(s, plan_context.side_index, i);
        if (is_king(cur_board[a])) break;
        plan_add(a, to_if_possible(a, s), 50, plan_reason::backrank_occupy, 0, 0);
    }
}

void plan_backrank_bishop_silver_drop(int s, int t) {
    if (!is_empty(t) || own(t) < opp(t) - 1) return;
    if (!is_empty(s) || own(s) < opp(s)) return;
    const int silvers = own_hand(kind_silver), bishops = own_hand(kind_bishop);
    if (silvers + bishops == 0) return;
    if (own_hand(kind_gold) == 0 && silvers + bishops < 2) return;
    drop(kind_bishop, s, 50, plan_reason::backrank_bishop_silver_drop);
    drop(kind_silver, s, 50, plan_reason::backrank_bishop_silver_drop);
}

void plan_backrank_corner_drops() {
    const int e = backrank_king();
    if (e == 0) return;
    if (e == at(11)) {
        plan_backrank_occupy(at(23));
        plan_backrank_occupy(at(32));
        plan_backrank_gold_drop(at(21), at(31));
        if (enemy_piece(at(12), kind_lance)) plan_backrank_bishop_silver_drop(at(31), at(22));
    } else if (e == at(91)) {
        plan_backrank_occupy(at(83));
        plan_backrank_occupy(at(72));
        plan_backrank_gold_drop(at(81), at(71));
        if (enemy_piece(at(92), kind_lance)) plan_backrank_bishop_silver_drop(at(71), at(82));
    }
}

// ---- The rules around the front square ---------------------------------------------------------

// A pawn drop in front of the enemy silver beside the front square, when the side holds the
// front square as often as the enemy.
void plan_backrank_pawn_at_silver(int f) {
    const int e = backrank_king();
    if (e == 0 || !is_board_square(f) || is_own(f) || own(f) != opp(f)) return;
    int target = 0;
    if (enemy_piece(at(e, 12), kind_silver))
        target = at(e, 13);
    else if (enemy_piece(at(e, -8), kind_silver))
        target = at(e, -7);
    if (!is_board_square(target) || can_drop_pawn(side_colour(), target) == 0) return;
    drop(kind_pawn, target, 30, plan_reason::backrank_pawn_at_silver, f);
}

// With a gold in hand for the front square, the side goes for the square behind a strong
// enemy defender beside the king, where it attacks that defender from the flank.
void plan_backrank_flank_attack(int f) {
    const int e = backrank_king();
    if (e == 0 || own_hand(kind_gold) == 0 || !is_empty(f) || own(f) == 0 || opp(f) > 2) return;
    const auto flank = [](int defender, int q) {
        if (!(enemy_piece(defender, kind_gold) || enemy_piece(defender, kind_rook) ||
              enemy_piece(defender, kind_horse) || enemy_piece(defender, kind_dragon)))
            return;
        if (opp(q) >= 2 || own(q) == 0 || is_own(q)) return;
        const int a = own_first(q);
        plan_add(a, promoting_when_allowed(a, q), 50, plan_reason::backrank_flank_attack, 0, 0);
    };
    flank(at(e, 11), at(e, 22));
    flank(at(e, -9), at(e, -18));
}

// Captures that take away the guards of the front square: around an enemy gold on it, or,
// with it empty and defended twice, around the golds beside the king that the side's rook
// reaches along the rank. Both sides look at the first files of the board first, so gote's
// plans are sente's mirrored only up to order, and a gold out of the rook's reach on those
// files ends the rule for either side.
void plan_backrank_gold_takes(int f) {
    const int e = backrank_king();
    if (e == 0 || !is_board_square(f)) return;
    // Sente offsets; the lower-file side is the -9 one for sente and the +11 one for gote.
    const gold_side low{-9, -8, -18}, high{11, 12, 22};
    const gold_side first = sente_side() ? low : high;
    const gold_side second = sente_side() ? high : low;
    if (enemy_piece(f, kind_gold)) {
        if (opp(f) > 1 || own(f) == 0) return;
        backrank_capture_step(at(e, first.near));
        backrank_capture_step(at(e, second.near));
        return;
    }
    if (!is_empty(f)) return;
    if (!backrank_take_gold_side(e, f, first, true)) return;
    backrank_take_gold_side(e, f, second, false);
}

// A knight drop or knight move onto a square from which it attacks a strong enemy piece on t
// (the square two in front of the king).
void plan_backrank_knight_attack(int t) {
    if (!is_enemy(t) || kind_of(cur_board[t]) < kind_silver) return;
    for (int k : {at(t, 12), at(t, -8)}) {
        if (!is_board_square(k) || is_own(k)) continue;
        if (is_empty(k) && own(k) >= opp(k) &&
            (opp(k) == 0 || !enemy_piece(opp_first(k), kind_pawn)))
            drop(kind_knight, k, 50, plan_reason::backrank_knight_attack);
        if (opp(k) >= own(k)) continue;
        const int count = own(k);
        for (int i = 0; i < count; ++i) {
            const int a = attack_map.free.attacker(k, plan_context.side_index, i);
            if (own_piece(a, kind_knight)) {
                plan_add(a, k, 50, plan_reason::backrank_knight_attack, 0, 0);
                break;
            }
        }
    }
}

// ---- The hub -----------------------------------------------------------------------------------

void plan_backrank_hub() {
    const int e = backrank_king();
    if (e == 0) return;
    const int f = at(e, 1), t2 = at(e, 2);
    plan_context.backrank_front_sq = static_cast<std::uint8_t>(f);
    plan_backrank_gold_takes(f);
    plan_backrank_flank_attack(f);
    plan_backrank_pawn_at_silver(f);
    plan_backrank_drop_21(t2);
    plan_backrank_corner_drops();
    plan_backrank_take_defender();
    plan_backrank_knight_drop();
    plan_backrank_lance_drop();
    plan_backrank_silver_at_gold();
    plan_backrank_guard_capture();
    plan_backrank_knight_attack(t2);
    plan_backrank_gold_front_drops(f, t2);
    backrank_hub_drops(t2);
}

}  // namespace quendo
