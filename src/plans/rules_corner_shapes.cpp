// Corner king attack shapes: plans against the castle of an enemy king on a fixed square. Each
// rule tests fixed squares, written here for sente; at(s) turns them round for gote (110 - s).
#include "plans/rules_corner_shapes.h"

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "search/engine_flags.h"

namespace quendo {

using namespace plan_view;

namespace {

// A drop of the kind when the side holds one (a stale hand slot is never read).
void add_drop(int kind, int to, int score, int reason, int extra_square = 0) {
    if (own_hand(kind) > 0) plan_add(own_slot(kind), to, score, reason, extra_square, 0);
}

bool enemy_king_on(int s) {
    const int king = enemy_king();
    return king != 0 && king == at(s);
}

}  // namespace

// ---- The king on 22 --------------------------------------------------------------------------

void plan_king22_pawn14_capture() {
    if (!enemy_king_on(22)) return;
    const int t = at(13), p = at(14);
    if (opp(t) != 2 || own(t) != 2 || !enemy_piece(p, kind_pawn) || own(p) == 0) return;
    const int from = own_first(p);
    if (!own_piece(from, kind_pawn) && !own_piece(from, kind_lance) &&
        !own_piece(from, kind_knight))
        return;
    plan_add(from, p, 20, plan_reason::king22_pawn14_capture, 0, 0);
}

void plan_king22_back_check_drop() {
    if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0) return;
    // The king, the gold beside it and the empty square behind the gold, on either wing.
    static constexpr struct { int king, gold, back; } wings[] = {{22, 32, 31}, {82, 72, 71}};
    for (const auto& w : wings) {
        if (!enemy_king_on(w.king)) continue;
        const int g = at(w.gold), q = at(w.back);
        if (!enemy_piece(g, kind_gold) || !is_empty(q)) continue;
        if (own(g) == 0 || opp(g) >= 2 || own(q) == 0 || opp(q) > 2) continue;
        // One piece that both reaches the drop square and attacks the gold is not enough.
        if (own(q) == 1 && own(g) == 1 && own_first(q) == own_first(g)) continue;
        add_drop(kind_silver, q, 20, plan_reason::king22_back_check_drop);
        add_drop(kind_bishop, q, 20, plan_reason::king22_back_check_drop);
    }
}

void plan_knight_drop24() {
    if (!is_empty(at(24)) || !enemy_piece(at(32), kind_gold)) return;
    add_drop(kind_knight, at(24), 5, plan_reason::knight_drop24);
}

void plan_knight_drop16() {
    if (cur_ply > 1 || own_hand(kind_knight) == 0) return;
    const int pawn = at(25), front = at(24);
    if (!own_piece(pawn, kind_pawn)) return;
    if (own(front) <= 1 && opp(front) >= 2) return;
    // A rook, dragon or lance behind the pawn backs its push.
    bool backed = false;
    for (int i = 0; i < own(pawn) && !backed; ++i) {
        const int a = own_attacker(pawn, i);
        backed = own_piece(a, kind_rook) || own_piece(a, kind_dragon) || own_piece(a, kind_lance);
    }
    if (!backed) return;
    plan_knight_drop24();
    const int q = at(16);
    if (is_empty(q) && opp(q) == 0) add_drop(kind_knight, q, 5, plan_reason::knight_drop16);
}

void plan_king22_drop43(int quick) {
    if (quick != 0 || !enemy_king_on(22)) return;
    plan_knight_drop16();
    if (cur_ply > 4) return;
    const int silvers = own_hand(kind_silver), golds = own_hand(kind_gold);
    if (silvers < 2 && (silvers == 0 || golds == 0)) return;
    const int g = at(32), q = at(43);
    if (!own_piece(at(41), kind_bishop) || !enemy_piece(g, kind_gold) || !is_empty(q)) return;
    if (opp(g) > 1 || opp(at(23)) > 2 || opp(q) > 1) return;
    add_drop(golds > 0 ? kind_gold : kind_silver, q, 30, plan_reason::king22_drop43);
}

void plan_rook_takes_24() {
    if (own_hand(kind_bishop) == 0) return;
    if (!is_empty(at(55)) || opp(at(55)) != 0 || !enemy_king_on(22)) return;
    const int p = at(24);
    if (!enemy_piece(p, kind_pawn) || !enemy_piece(at(33), kind_silver) || opp(p) != 1) return;
    if (!enemy_piece(at(82), kind_rook)) return;
    for (int s : {73, 64, 44})
        if (!is_empty(at(s))) return;
    if (own(p) == 0 || !own_piece(own_first(p), kind_rook)) return;
    plan_add(own_first(p), p, 10, plan_reason::rook_takes_24, 0, 0);
}

void plan_king22_knight25() {
    // The king, the supported pawn in front of it, the two gold squares, the knight square and
    // the two knights that jump there, on either wing.
    static constexpr struct {
        int king, pawn, gold_a, gold_b, target, knight_a, knight_b;
    } wings[] = {{22, 24, 13, 33, 25, 37, 17}, {82, 84, 93, 73, 85, 77, 97}};
    for (const auto& w : wings) {
        if (!enemy_king_on(w.king)) continue;
        const int p = at(w.pawn), t = at(w.target);
        if (!own_piece(p, kind_pawn) || own(p) == 0) continue;
        if (!enemy_piece(at(w.gold_a), kind_gold) && !enemy_piece(at(w.gold_b), kind_gold))
            continue;
        if (!empty_or_enemy(t)) continue;
        for (int k : {w.knight_a, w.knight_b})
            if (own_piece(at(k), kind_knight))
                plan_add(at(k), t, 10, plan_reason::king22_knight25, 0, 0);
        if (is_empty(t)) add_drop(kind_knight, t, 10, plan_reason::king22_knight25);
    }
}

void plan_silver_drop_22_bishop() {
    if (own_hand(kind_silver) == 0) return;
    // The king beside the corner, the square in front of the knight, the lance and the knight.
    static constexpr struct {
        int king, drop, lance, knight;
    } wings[] = {{12, 22, 11, 21}, {92, 82, 91, 81}};
    for (const auto& w : wings) {
        if (!enemy_king_on(w.king)) continue;
        const int q = at(w.drop);
        if (!is_empty(q) || !enemy_piece(at(w.lance), kind_lance)) continue;
        if (!enemy_piece(at(w.knight), kind_knight) || opp(q) != 1 || own(q) == 0) continue;
        const int bishop = own_first(q);
        if (!own_piece(bishop, kind_bishop) && !own_piece(bishop, kind_horse)) continue;
        add_drop(kind_silver, q, 20, plan_reason::silver_drop_22_bishop, bishop);
    }
}

void plan_king42_capture() {
    if (!enemy_king_on(42)) return;
    const int g = at(32), s = at(22);
    if (!enemy_piece(g, kind_gold) || own(g) == 0) return;
    const int rook = own_first(g);
    if (!own_piece(rook, kind_rook) && !own_piece(rook, kind_dragon)) return;
    if (!is_empty(at(31)) || opp(at(31)) > 3) return;
    if (!enemy_piece(s, kind_silver) || own(s) == 0) return;
    const int from = own_first(s);
    plan_add(from, promoting_when_allowed(from, s), 40, plan_reason::king42_capture, 0, 0);
}

void plan_king51_knight_drop() {
    // The rook in hand is what makes the knight drop worth it: the gold that takes the knight
    // leaves the king's side open.
    if (own_hand(kind_rook) == 0 || own_hand(kind_knight) == 0 || !enemy_king_on(51)) return;
    const int q = at(53), left = at(61), right = at(41);
    if (!is_empty(q) || opp(q) != 0 || opp(left) >= 2 || opp(right) >= 2) return;
    const bool gold_left = enemy_piece(left, kind_gold) && is_empty(right);
    const bool gold_right = enemy_piece(right, kind_gold) && is_empty(left);
    if (!gold_left && !gold_right) return;
    add_drop(kind_knight, q, 50, plan_reason::king51_knight_drop);
}

// ---- The knight at the king's exit -----------------------------------------------------------

void plan_king_exit_knight(int q) {
    const int king = enemy_king();
    if (king == 0 || !is_board_square(q) || opp(king) != 0) return;
    // A pawn guarding the square would take the knight for nothing.
    if (opp(q) != 0 && enemy_piece(opp_first(q), kind_pawn)) return;
    if (is_empty(q)) {
        if (opp(q) <= own(q)) add_drop(kind_knight, q, 15, plan_reason::king_exit_knight);
    } else if (!is_enemy(q)) {
        return;
    }
    if (opp(q) >= own(q)) return;
    for (int i = 0; i < own(q); ++i) {
        const int a = own_attacker(q, i);
        if (own_piece(a, kind_knight)) {
            plan_add(a, q, 15, plan_reason::king_exit_knight, 0, 0);
            return;
        }
    }
}

void plan_king_exit_knight_hub() {
    if (enemy_king_on(82))
        plan_king_exit_knight(at(74));
    else if (enemy_king_on(22))
        plan_king_exit_knight(at(34));
}

// ---- Behind the king on the back rank ---------------------------------------------------------

void plan_rook_promote_next_king(int q) {
    if (!is_board_square(q) || !empty_or_enemy(q) || opp(q) >= 2 || own(q) < 2) return;
    // A slider behind another carries the front piece's square twice in a row: one plan each.
    int previous = 0;
    for (int i = 0; i < own(q); ++i) {
        const int a = own_attacker(q, i);
        if (a == previous) continue;
        previous = a;
        if (own_piece(a, kind_rook))
            plan_add(a, q | promote_flag, 31, plan_reason::rook_promote_next_king, a, 0);
        else if (own_piece(a, kind_dragon))
            plan_add(a, q, 30, plan_reason::rook_promote_next_king, a, 0);
    }
}

void plan_king_back_diag_drop(int q) {
    plan_rook_promote_next_king(q);
    if (own_hand(kind_bishop) == 0 && own_hand(kind_silver) == 0) return;
    if (!is_empty(q) || opp(q) >= 2 || own(q) == 0) return;
    add_drop(kind_bishop, q, 10, plan_reason::king_back_diag_drop);
    add_drop(kind_silver, q, 10, plan_reason::king_back_diag_drop);
}

void plan_king_back_diag_hub(int force) {
    if (force != 1 && search_depth > 3) return;
    if (enemy_king_on(82))
        plan_king_back_diag_drop(at(71));
    else if (enemy_king_on(22))
        plan_king_back_diag_drop(at(31));
}

}  // namespace quendo
