// Plans against an enemy king on its second rank. Offsets are written for sente (+1 one rank
// towards sente's camp, +10 one file higher); off() turns them round for gote and at() does the
// same for fixed squares.
#include "plans/rules_rank2.h"

#include <initializer_list>

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/rules_castle82.h"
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

// ---- Readings of the examined side's view of the current ply --------------------------------

int king() {
    return plan_context.enemy_king_sq;
}
// The rank is counted from the enemy's edge, so it is 2 when sente attacks and 8 when gote does.
bool king_on_rank2() {
    const int e = king();
    return is_board_square(e) && rank_of(e) == (sente_side() ? 2 : 8);
}
// The king's file as sente counts them (file f for sente, 10 - f for gote).
int king_view_file() {
    return sente_side() ? file_of(king()) : 10 - file_of(king());
}
// The neighbour of the king towards the side's own camp; behind() is the one towards the enemy's
// edge, on the board whenever the king is on its second rank.
int front() {
    return king() + off(1);
}
int behind() {
    return king() - off(1);
}
bool rook_or_dragon(int s) {
    return own_piece(s, kind_rook) || own_piece(s, kind_dragon);
}
bool bishop_or_horse(int s) {
    return own_piece(s, kind_bishop) || own_piece(s, kind_horse);
}
int value_of_code(int code) {
    return is_piece(code) ? capture_value[kind_of(code)] : 0;
}
// It does not look at the target square, so callers must first check that it is empty.
void drop_if_held(int kind, int to, int score, int reason, int extra_square = 0) {
    if (own_hand(kind) > 0) plan_add(own_slot(kind), to, score, reason, extra_square, 0);
}
// One of the side's free attackers of s is an unpromoted lance, a rook or a dragon.
bool backed_by_line_piece(int s) {
    // The direction is not tested: a rook attacking s along the rank counts as well as one behind
    // it on the file.
    for (int i = 0; i < own(s); ++i) {
        const int a = own_attacker(s, i);
        if (own_piece(a, kind_lance) || rook_or_dragon(a)) return true;
    }
    return false;
}
// The steps a side rule tries: -10 then +10, only the one that stays on the board when the
// king stands on an edge file.
template <typename Fn>
void for_inner_steps(Fn fn) {
    // The steps are in the side's view and still need off(). For gote a king on 98 has view file
    // 1, so only 10 is passed on, which off() turns towards file 8.
    const int f = king_view_file();
    if (f != 1) fn(-10);
    if (f != 9) fn(10);
}

}  // namespace

// ---- The rules -----------------------------------------------------------------------------

void plan_king_side_gold_drop() {
    // The side already has a silver, bishop or horse behind the king and attacks a piece in front
    // that has at most one guard. The gold or rook goes beside the king, opposite an enemy piece
    // next to the front one: king 52, drop on 42, enemy piece on 63. After the test on the hand a
    // rook is dropped only if a gold is held too.
    if (!is_board_square(king())) return;
    const int f = king_view_file();
    if (f == 1 || f == 9) return;
    // Taken as written: a rook in hand without a gold stops the rule.
    if (own_hand(kind_gold) == 0 && own_hand(kind_rook) > 0) return;
    const int b = behind(), fr = front();
    if (!own_piece(b, kind_silver) && !bishop_or_horse(b)) return;
    if (!is_enemy(fr) || opp(fr) >= 2 || own(fr) == 0) return;
    const int score = value_at(fr);
    for (int step : {-10, 10}) {
        const int s = king() + off(step);
        if (!is_empty(s) || !is_enemy(fr - off(step))) continue;
        drop_if_held(kind_gold, s, score, plan_reason::king_side_gold_drop);
        drop_if_held(kind_rook, s, score, plan_reason::king_side_gold_drop);
    }
}

void plan_rank2_silver_by_horse() {
    if (own_hand(kind_silver) == 0) return;
    // The two shapes mirror each other left to right. The horse covers the drop square diagonally,
    // 41 to 32 or 61 to 72, and must not be attacked itself; one enemy guard is allowed because
    // the king stands next to that square.
    const struct { int king, horse, drop; } shapes[] = {{22, 41, 32}, {82, 61, 72}};
    for (const auto& s : shapes) {
        if (king() != at(s.king)) continue;
        const int h = at(s.horse), q = at(s.drop);
        if (own_piece(h, kind_horse) && opp(h) == 0 && is_empty(q) && opp(q) <= 1)
            plan_add(own_slot(kind_silver), q, 20, plan_reason::rank2_silver_by_horse, 0, 0);
    }
}

// The bishop on 41 looks along 32 and 23, beside and in front of the king on 22. The enemy may
// hold nothing but pawns and lances; an empty hand passes too.
void plan_rank2_bishop_drop_41() {
    if (own_hand(kind_bishop) == 0 || king() != at(22)) return;
    const int e = plan_context.enemy_index;
    if (hand_count(e, kind_pawn) + hand_count(e, kind_lance) != hand_total(e)) return;
    const int q = at(41);
    if (is_empty(q) && opp(q) == 0)
        plan_add(own_slot(kind_bishop), q, 10, plan_reason::rank2_bishop_drop_41, 0, 0);
}

void plan_early_gold_drop() {
    // Two golds are required, so one is still in hand after the drop.
    if (cur_ply > 3 || own_hand(kind_gold) < 2) return;
    const struct { int king, drop, pawn1, pawn2; } shapes[] = {{12, 32, 13, 23}, {92, 72, 93, 83}};
    for (const auto& s : shapes) {
        if (king() != at(s.king)) continue;
        const int q = at(s.drop);
        if (is_empty(q) && own(q) > 0 && opp(q) == 0 && enemy_piece(at(s.pawn1), kind_pawn) &&
            enemy_piece(at(s.pawn2), kind_pawn))
            plan_add(own_slot(kind_gold), q, 50, plan_reason::early_gold_drop, 0, 0);
    }
}

// The dragon stands on the king's back rank two files away and guards the silver diagonally: king
// 52, step 10, dragon 71, empty square 61, silver on 62. The king's position and the piece behind
// it are checked by plan_silver_drop_side.
void plan_silver_drop_at_dragon(int step) {
    const int b = behind();
    const int next = b + off(step), far = b + off(2 * step), side = king() + off(step);
    if (!own_piece(far, kind_dragon) || !is_empty(next) || opp(next) > 1) return;
    if (is_empty(side) && opp(side) < 2)
        drop_if_held(kind_silver, side, 40, plan_reason::silver_beside_king);
}

void plan_silver_drop_side() {
    if (!is_board_square(king()) || own_hand(kind_silver) == 0) return;
    const int b = behind();
    if (opp(b) > 1 || !(enemy_piece(b, kind_lance) || enemy_piece(b, kind_knight))) return;
    for_inner_steps([](int step) { plan_silver_drop_at_dragon(step); });
}

// Pieces are offered on the three squares before the king where an own, defended pawn can
// recapture. Then a silver or gold is aimed at an unguarded gold or silver two files away.
void plan_rank2_pawn_lure() {
    if (!is_board_square(king())) return;
    // This also stops on an empty hand, where both counts are 0.
    if (own_hand(kind_pawn) == hand_total(plan_context.side_index)) return;
    const int fr = front();
    for (int step : {-10, 0, 10}) {
        const int s = fr + off(step), pawn = s + off(1);
        if (!is_empty(s) || !own_piece(pawn, kind_pawn) || own(pawn) == 0) continue;
        for (int kind : {kind_knight, kind_silver, kind_gold, kind_bishop}) {
            if (own_hand(kind) == 0) continue;
            int score = 10;
            // Up to one guard scores 20. With two, the score falls to 10 if the first guard is
            // worth less than the dropped piece, since the enemy then gains by taking. Three or
            // more keep 10.
            if (opp(s) <= 1)
                score = 20;
            else if (opp(s) == 2)
                score = value_of_code(code_at(opp_first(s))) < capture_value[kind] ? 10 : 20;
            plan_add(own_slot(kind), s, score, plan_reason::rank2_pawn_lure, 0, 0);
        }
        if (backed_by_line_piece(pawn)) {
            // The first pawn backed by a line piece ends the loop, so the order -10, 0, 10 decides
            // which squares are tried. The second loop still runs.
            plan_rank2_bishop_drop_41();
            break;
        }
    }
    for (int step : {-20, 20}) {
        const int t = king() + off(step);
        if (!is_board_square(t) || opp(t) != 0) continue;
        if (!enemy_piece(t, kind_gold) && !enemy_piece(t, kind_silver)) continue;
        // With the king on 52 and the target on 72, the piece lands on 73 in front of an own pawn
        // on 74.
        if (!is_empty(t + off(1)) || !own_piece(t + off(2), kind_pawn)) continue;
        drop_if_held(kind_silver, t + off(1), 10, plan_reason::rank2_pawn_lure);
        drop_if_held(kind_gold, t + off(1), 10, plan_reason::rank2_pawn_lure);
    }
}

// The drop on q, diagonally behind the king, checks it with either piece: king 52, step 10, q 61.
// The enemy piece beside the king, on 62, must have exactly one guard and an own bishop or horse
// as its first attacker. The square on 63 must be occupied.
void plan_drop_beside_front(int step) {
    const int side = king() + off(step), q = behind() + off(step);
    if (!is_enemy(side) || !is_empty(q) || opp(q) > 2) return;
    const int guard = opp_first(q);
    if (guard == 0 || (guard != king() && guard != side)) return;
    if (is_empty(front() + off(step)) || !is_board_square(front() + off(step))) return;
    if (opp(side) != 1 || own(side) == 0 || !bishop_or_horse(own_first(side))) return;
    const int score = value_at(side);
    drop_if_held(kind_silver, q, score, plan_reason::silver_gold_at_corner);
    drop_if_held(kind_bishop, q, score, plan_reason::silver_gold_at_corner);
}

void plan_silver_gold_at_corner() {
    if (!is_board_square(king())) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0) return;
    const int b = behind();
    if (!is_enemy(front()) || !is_enemy(b)) return;
    // Only the first attacker of the square behind the king is looked at, and it must be a rook or
    // dragon.
    if (own(b) == 0 || !rook_or_dragon(own_first(b))) return;
    plan_drop_beside_front(10);
    plan_drop_beside_front(-10);
}

// The bishop leaves the back rank through the empty square beside the king and takes the piece in
// front, opening the rank for the rook behind it. For a king on 52 and step 10 it goes 71, 62, 53,
// and a rook on 91 then bears on 61.
void plan_bishop_side_take(int step, int fr) {
    const int b = behind();
    const int next = b + off(step), far = b + off(2 * step);
    if (!is_enemy(next) || opp(next) > 1 || !is_empty(king() + off(step))) return;
    if (!bishop_or_horse(far)) return;
    const int back_rank = sente_side() ? 1 : 9;
    // The bishop starts inside the promotion zone, so it can always promote; a horse already has.
    const int to = own_piece(far, kind_bishop) ? fr | promote_flag : fr;
    for (int i = 0; i < own(far); ++i) {
        const int a = own_attacker(far, i);
        if (rook_or_dragon(a) && rank_of(a) == back_rank)
            plan_add(far, to, 20, plan_reason::rook_file_bishop, 0, 0);
    }
}

void plan_rook_file_bishop() {
    if (!is_board_square(king())) return;
    const int fr = front();
    if (!is_enemy(fr) || opp(fr) > 1) return;
    for_inner_steps([fr](int step) { plan_bishop_side_take(step, fr); });
}

void plan_rank2_lance_drop() {
    if (!is_board_square(king()) || own_hand(kind_lance) == 0) return;
    if (!is_empty(front()) || !own_piece(king() + off(2), kind_pawn)) return;
    int last = 0;
    // The lance goes to the far end of the free run behind the own pawn: with the king on 52, the
    // pawn on 54 and 55 to 57 free, it lands on 57. If the first square fails, last stays 0 and
    // nothing is proposed.
    for (int s = king() + off(3); is_empty(s) && opp(s) == 0; s += off(1)) last = s;
    if (last != 0) plan_add(own_slot(kind_lance), last, 10, plan_reason::rank2_lance_drop, 0, 0);
}

// The pawn attacks an enemy pawn two squares before the king: king 52, enemy pawn 54, drop on 55.
// It needs a file without an own pawn and a line piece covering the drop.
void plan_rank2_pawn_drop() {
    if (!is_board_square(king()) || own_hand(kind_pawn) == 0) return;
    const int s = king() + off(3);
    if (!is_empty(front()) || !enemy_piece(king() + off(2), kind_pawn)) return;
    if (!is_empty(s) || has_pawn_in_file(s, side_colour()) || own(s) == 0) return;
    if (backed_by_line_piece(s))
        plan_add(own_slot(kind_pawn), s, 10, plan_reason::rank2_pawn_drop, 0, 0);
}

// Each case uses a lone guard that has two squares to hold. With the king on 52, a piece on 61
// draws it away from 63, and a rook on 51 draws it away from 53. The square being given up goes
// into the plan as its extra square.
void plan_king_diagonal_drop() {
    const int e = king();
    if (!is_board_square(e)) return;
    const bool gold_held = own_hand(kind_gold) > 0;
    const bool drops = own_hand(kind_silver) > 0 || own_hand(kind_bishop) > 0;
    const int f = king_view_file();
    // (a) the diagonal towards the higher file, S beside the square in front.
    if (drops && f != 9) {
        // Here s may even be empty when a gold is held, as its colour is not tested.
        const int s = e + off(11), q = e + off(9);
        if ((enemy_piece(s, kind_gold) || gold_held) && opp(s) == 1 && own(s) > 0 && is_empty(q) &&
            opp(q) == 1) {
            drop_if_held(kind_silver, q, 20, plan_reason::king_diagonal_drop, s);
            drop_if_held(kind_bishop, q, 20, plan_reason::king_diagonal_drop, s);
        }
    }
    // (b) the other diagonal; S only needs the enemy's colour bit.
    if (drops && f != 1) {
        const int s = e - off(9), q = e - off(11);
        if (enemy_coloured(s) && (enemy_piece(s, kind_gold) || gold_held) && opp(s) == 1 &&
            own(s) > 0 && is_empty(q) && opp(q) == 1) {
            drop_if_held(kind_silver, q, 20, plan_reason::king_diagonal_drop, s);
            drop_if_held(kind_bishop, q, 20, plan_reason::king_diagonal_drop, s);
        }
    }
    // (c) the square behind the king, F holding its gold.
    const int fr = front(), b = behind();
    // This case does not depend on a silver or bishop in hand, and it also runs on the edge files.
    if (!enemy_coloured(fr) || !(enemy_piece(fr, kind_gold) || gold_held)) return;
    if (opp(fr) != 1 || own(fr) == 0 || is_own(b) || opp(b) != 1) return;
    if (!is_empty(b)) return;
    drop_if_held(kind_rook, b, 20, plan_reason::king_diagonal_drop, fr);
    const int rook = own_first(b);
    if (own(b) > 0 && rook_or_dragon(rook)) {
        // A rook or dragon already on the board may move there instead of a drop, promoting where
        // the status allows. Only the first attacker is tried.
        const int status = promotion_status_nodrop(rook, b, code_at(rook));
        plan_add(rook, status == 1 || status == 2 ? b | promote_flag : b, 20,
                 plan_reason::king_diagonal_drop, fr, 0);
    }
}

// The rank test here covers every rule below, several of which check no more than that the king is
// on the board. plan_rank2_bishop_drop_41 is reached through plan_rank2_pawn_lure. A nonzero quick
// leaves out the last five rules.
void plan_rank2_hub(int quick) {
    if (!king_on_rank2()) return;
    plan_king_side_gold_drop();
    plan_rank2_castle_hub(quick);
    plan_rank2_silver_by_horse();
    plan_early_gold_drop();
    plan_silver_drop_side();
    plan_rank2_pawn_lure();
    if (quick != 0) return;
    plan_silver_gold_at_corner();
    plan_rook_file_bishop();
    plan_rank2_lance_drop();
    plan_rank2_pawn_drop();
    plan_king_diagonal_drop();
}

// Both rules also belong to plan_rank2_hub, where the diagonal drop runs only when quick is 0.
void plan_rank2_pair() {
    if (!king_on_rank2()) return;
    plan_king_diagonal_drop();
    plan_rank2_pawn_lure();
}

}  // namespace quendo
