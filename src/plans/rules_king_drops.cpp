// Drops around the enemy king. Offsets are written for sente; off(d) turns them round for gote.
#include "plans/rules_king_drops.h"

#include <initializer_list>

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The enemy king's square, or 0 when it is not on the board. Unlike plan_view's enemy_king this
// one also checks that a king stands on the square.
int standing_enemy_king() {
    const int e = plan_context.enemy_king_sq;
    return is_board_square(e) && is_king(cur_board[e]) ? e : 0;
}
bool own_gold_or_promoted(int s) {
    return own_piece(s, kind_gold) ||
           (is_side_piece(code_at(s), side_colour()) && is_promoted(code_at(s)));
}
// An enemy pawn, lance, knight, silver or bishop, none promoted.
bool enemy_minor_or_bishop(int s) {
    for (int kind : {kind_pawn, kind_lance, kind_knight, kind_silver, kind_bishop})
        if (enemy_piece(s, kind)) return true;
    return false;
}
bool enemy_pawn_lance_knight(int s) {
    return enemy_piece(s, kind_pawn) || enemy_piece(s, kind_lance) || enemy_piece(s, kind_knight);
}
// A gold drop (when gold) and a rook drop (when rook) on the square.
void gold_rook_drops(bool gold, bool rook, int to, int score, int reason, int extra_square) {
    if (gold) plan_add(own_slot(kind_gold), to, score, reason, extra_square, 0);
    if (rook) plan_add(own_slot(kind_rook), to, score, reason, extra_square, 0);
}

}  // namespace

// ---- Gold and rook drops beside the pieces in front of the king ---------------------------------

void plan_drop_king_front_fork(int gold_flag, int rook_flag) {
    const int e = standing_enemy_king();
    if (e == 0) return;
    const int f = e + off(1);
    if (!is_empty(f) || own(f) == 0 || opp(f) > 1) return;
    for (int n : {f + off(10), f - off(10)}) {
        if (is_enemy(n) && opp(n) <= own(n) + 1)
            gold_rook_drops(gold_flag != 0, rook_flag != 0, f, value_at(n) + 5,
                            plan_reason::drop_beside_king_piece, n);
    }
}

void plan_drop_beside_king_piece() {
    const int e = standing_enemy_king();
    if (e == 0) return;
    const bool gold = own_hand(kind_gold) > 0, rook = own_hand(kind_rook) > 0;
    if (!gold && !rook) return;
    plan_drop_king_front_fork(gold, rook);
    const int f = e + off(1);
    if (!is_enemy(f) && own(f) == 0) return;
    // The two squares diagonally in front of the king; the drop goes beside the piece there.
    for (int s : {e + off(-9), e + off(11)}) {
        if (!enemy_minor_or_bishop(s) || opp(s) > own(s) + 1) continue;
        const int t = s + off(-1);
        if (!is_empty(t) || opp(t) >= 2 || own(t) == 0) continue;
        gold_rook_drops(gold, rook, t, value_at(s) + 5, plan_reason::drop_beside_king_piece, s);
    }
}

// ---- The king on its second rank ---------------------------------------------------------------

void plan_rank2_wall_drop() {
    const int e = standing_enemy_king();
    if (e == 0 || view_rank(e) != 2) return;
    const bool gold = own_hand(kind_gold) > 0, rook = own_hand(kind_rook) > 0;
    if (!gold && !rook) return;
    if (!enemy_pawn_lance_knight(e + off(-1))) return;
    // Both colours look first at the wall on the lower-numbered files of the board: the order is
    // fixed per colour, not turned round for gote.
    for (int d : {-10, 10}) {
        const int beside = e + d, diagonal = e + d + off(-1), drop = e + 2 * d + off(-1);
        if (!enemy_pawn_lance_knight(beside) || !enemy_pawn_lance_knight(diagonal)) continue;
        if (own(diagonal) == 0 || !is_empty(drop)) continue;
        gold_rook_drops(gold, rook, drop, 30, plan_reason::rank2_wall_drop, 0);
    }
}

void plan_rank2_silver_gold_drop() {
    const int e = standing_enemy_king();
    if (e == 0 || view_rank(e) != 2) return;
    const bool silver = own_hand(kind_silver) > 0, gold = own_hand(kind_gold) > 0;
    if (!silver && !gold) return;
    auto drops_on = [&](int s) {
        if (silver)
            plan_add(own_slot(kind_silver), s, 50, plan_reason::rank2_silver_gold_drop, 0, 0);
        if (gold) plan_add(own_slot(kind_gold), s, 50, plan_reason::rank2_silver_gold_drop, 0, 0);
    };
    const int f = e + off(1);
    if (is_empty(f) && own(f) >= opp(f)) {
        drops_on(f);
        return;
    }
    for (int s : {f + off(10), f - off(10)})
        if (is_empty(s) && own(s) >= opp(s)) drops_on(s);
}

// ---- Drops behind the king ----------------------------------------------------------------------

void plan_king_front_drop() {
    const int e = standing_enemy_king();
    if (e == 0) return;
    if (rank_of(e) == 1 || rank_of(e) == 9 || file_of(e) == 1 || file_of(e) == 9) return;
    // Literal hand test: a rook without a gold drops nothing here.
    if (own_hand(kind_rook) > 0 && own_hand(kind_gold) == 0) return;
    const int b = e + off(-1), f = e + off(1);
    if (!is_empty(b) || own(b) == 0 || opp(b) > 1) return;
    if (own(f) == 0 && !is_enemy(f)) return;
    const bool gold = own_hand(kind_gold) > 0, rook = own_hand(kind_rook) > 0;
    for (int d : {10, -10}) {
        const int n = e + off(d), diagonal = n + off(1);
        if (!is_enemy(n) || own(n) == 0 || opp(n) != 1) continue;
        if (own(diagonal) == 0 && !enemy_coloured(diagonal)) continue;
        gold_rook_drops(gold, rook, b, value_at(n), plan_reason::king_front_drop, 0);
    }
}

// ---- The king on its back rank: drops in front of the pawn beside it --------------------------

void plan_king_side_drop(int step) {
    const int e = standing_enemy_king();
    if (e == 0) return;
    const int d = off(step);
    if (!enemy_minor_or_bishop(e + d)) return;
    if (!enemy_piece(e - d, kind_pawn) && !enemy_piece(e - d, kind_lance)) return;
    const int p = e - d + off(1);
    if (!is_empty(p) || opp(p) > 2 || !own_gold_or_promoted(p + off(1))) return;
    if (own_hand(kind_pawn) > 0 && has_pawn_in_file(p, side_colour()) == 0)
        plan_add(own_slot(kind_pawn), p, 100, plan_reason::king_side_pawn_drop, 0, 0);
    if (own_hand(kind_lance) > 0)
        plan_add(own_slot(kind_lance), p, 100, plan_reason::king_side_pawn_drop, 0, 0);
    if (own_hand(kind_rook) > 0)
        plan_add(own_slot(kind_rook), p, 100, plan_reason::king_side_pawn_drop, 0, 0);
}

void plan_king_side_pawn_drop() {
    const int e = standing_enemy_king();
    if (e == 0 || view_rank(e) != 1 || file_of(e) == 1 || file_of(e) == 9) return;
    // Literal hand test: a lance and a rook without a pawn drop nothing here.
    if (own_hand(kind_lance) > 0 && own_hand(kind_rook) > 0 && own_hand(kind_pawn) == 0) return;
    if (enemy_hand(kind_silver) > 0 || enemy_hand(kind_gold) > 0 || enemy_hand(kind_rook) > 0)
        return;
    if (!is_empty(e + off(1))) return;
    const int guard = e + off(2);
    if (!own_piece(guard, kind_silver) && !own_gold_or_promoted(guard)) return;
    plan_king_side_drop(-10);
    plan_king_side_drop(10);
}

// ---- Knight checks beside the enemy king --------------------------------------------------------

void plan_knight_drop_beside(int step) {
    const int e = standing_enemy_king();
    if (e == 0) return;
    const int d = off(step);
    if (!own_piece(e + 2 * d, kind_dragon) || !is_enemy(e + d)) return;
    const int front = e + d + off(1);
    if (!enemy_coloured(front)) return;
    if (!enemy_piece(front, kind_pawn) && !enemy_piece(front, kind_lance) &&
        !enemy_piece(front, kind_silver))
        return;
    const int drop = e + d + off(2);
    if (!is_empty(drop) || opp(drop) > 1) return;
    plan_add(own_slot(kind_knight), drop, 50, plan_reason::knight_check_drop, 0, 0);
}

void plan_knight_check_drop() {
    const int e = standing_enemy_king();
    if (e == 0 || own_hand(kind_knight) == 0) return;
    // Literal hand test: a silver without a gold keeps the knight in hand.
    if (own_hand(kind_silver) > 0 && own_hand(kind_gold) == 0) return;
    const int file = view_file(e);
    if (file >= 3) plan_knight_drop_beside(-10);
    if (file <= 7) plan_knight_drop_beside(10);
}

}  // namespace quendo
