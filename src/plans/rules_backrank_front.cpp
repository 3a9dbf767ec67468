// The back-rank rules around the square in front of the enemy king (F, which the back-rank
// hub writes into plan_context.backrank_front_sq) and the square in front of that (T2): the
// gold that usually guards F, the lone defender of F, the knight and lance squares around it.
// Offsets are written for sente (+1 one rank toward sente's camp, +10 one file higher); off()
// turns them round for gote.
#include "plans/rules_backrank_front.h"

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

void drop(int kind, int s, int score, int reason, int extra_square) {
    plan_add(hand_slot(plan_context.side_index, kind), s, score, reason, extra_square, 0);
}
// The square in front of the enemy king, or 0 when the king is gone or the hub's square is
// not on the board.
int front_square() {
    if (!is_board_square(plan_context.enemy_king_sq)) return 0;
    const int f = plan_context.backrank_front_sq;
    return is_board_square(f) ? f : 0;
}

}  // namespace

void plan_capture_slots(int first_slot, int last_slot) {
    for (int slot = first_slot; slot <= last_slot; ++slot) {
        const int q = cur_piece_list[slot];
        if (!is_board_square(q) || !is_enemy(q) || own(q) == 0) continue;
        const int target = capture_value[kind_of(code_at(q))];
        for (int i = 0; i < own(q); ++i) {
            const int from = own_attacker(q, i);
            // A slider behind a piece of the same line is listed again under that piece's
            // square: one capture per square.
            if (i > 0 && from == own_attacker(q, i - 1)) continue;
            if (i > 1 && from == own_attacker(q, i - 2)) continue;
            const int piece = code_at(from);
            if (is_king(piece) && opp(q) != 0) continue;
            const int status = promotion_status_nodrop(from, q, piece);
            const int score = 2 * target - capture_value[kind_of(piece)] + 40;
            plan_add(from, status != 0 ? q | promote_flag : q, score, plan_reason::capture_slots, 0,
                     0);
            // A lance, knight or silver may want to stay unpromoted; pawns, bishops and rooks
            // always promote.
            const int kind = kind_of(piece);
            if (status == 1 && kind >= kind_lance && kind <= kind_silver)
                plan_add(from, q, score, plan_reason::capture_slots, 0, 0);
        }
    }
}

void plan_capture_silvers() {
    plan_capture_slots(27, 30);
}

void plan_capture_golds() {
    plan_capture_slots(31, 34);
}

void plan_backrank_guard_capture() {
    const int f = front_square();
    if (f == 0) return;
    if (is_empty(f) && own(f) > 0 && opp(f) < 2 && !own_hand(kind_gold)) plan_capture_golds();
    // A corner king with a piece in front of it: the square diagonally in front is open to the
    // side, so the defenders that could cover it are worth taking.
    const int e = plan_context.enemy_king_sq;
    int diagonal = 0;
    if (e == at(11) && is_enemy(at(12)))
        diagonal = at(22);
    else if (e == at(91) && is_enemy(at(92)))
        diagonal = at(82);
    if (diagonal == 0 || !is_empty(diagonal) || own(diagonal) == 0 || opp(diagonal) > 1) return;
    if (!own_hand(kind_silver)) plan_capture_silvers();
    if (!own_hand(kind_gold)) plan_capture_golds();
}

void plan_backrank_silver_at_gold() {
    const int f = front_square();
    if (f == 0) return;
    if (!own_hand(kind_gold) || own(f) == 0 || !enemy_piece(f, kind_gold)) return;
    if (own_hand(kind_silver)) {
        // Behind the gold the silver needs no support; beside it toward the side it does.
        for (int d : {11, -9}) {
            const int s = f + off(d);
            if (is_empty(s) && opp(s) < 2)
                drop(kind_silver, s, 50, plan_reason::backrank_silver_at_gold, f);
        }
        for (int d : {-11, 9}) {
            const int s = f + off(d);
            if (is_empty(s) && opp(s) < 2 && own(s) > 0)
                drop(kind_silver, s, 50, plan_reason::backrank_silver_at_gold, f);
        }
    }
    if (own_hand(kind_knight)) {
        for (int d : {12, -8}) {
            const int s = f + off(d);
            if (is_empty(s) && opp(s) == 0) {
                drop(kind_knight, s, 50, plan_reason::backrank_silver_at_gold, f);
                break;
            }
        }
    }
}

void plan_backrank_lance_drop() {
    const int f = front_square();
    if (f == 0) return;
    if (!own_hand(kind_lance) || !own_hand(kind_gold)) return;
    const int t2 = f + off(1);
    const int code = code_at(t2);
    if (!is_own(t2)) return;
    if (!is_promoted(code) && kind_of(code) != kind_silver && kind_of(code) != kind_gold) return;
    const int s = f + off(2);
    if (is_empty(s) && opp(s) == 0) drop(kind_lance, s, 50, plan_reason::backrank_lance_drop, 0);
}

void plan_backrank_knight_drop() {
    const int f = front_square();
    if (f == 0) return;
    if (!own_hand(kind_knight) || !own_hand(kind_gold)) return;
    if (own(f) == 0 || opp(f) > own(f) + 1) return;
    for (int d : {12, -8}) {
        const int s = f + off(d);
        if (is_empty(s) && opp(s) == 0) {
            drop(kind_knight, s, 50, plan_reason::backrank_knight_drop, f);
            return;
        }
    }
}

void plan_backrank_take_defender() {
    const int f = front_square();
    if (f == 0) return;
    if (!is_empty(f) || opp(f) != 2 || own(f) != 1) return;
    if (!own_hand(kind_silver) && !own_hand(kind_gold)) return;
    // The enemy king is one of the two guards and comes last in the list: the first is the
    // piece to take.
    const int d = attack_map.free.attacker(f, plan_context.enemy_index, 0);
    if (!is_board_square(d)) return;
    for (int i = 0; i < own(d); ++i) {
        const int from = own_attacker(d, i);
        plan_add(from, promoting_when_allowed(from, d), 100, plan_reason::rook_entry, 0, 0);
    }
}

void plan_backrank_drop_21(int t) {
    const int e = plan_context.enemy_king_sq;
    const int f = front_square();
    if (f == 0 || !is_board_square(t)) return;
    const int code = code_at(t);
    if (!own_piece(t, kind_silver) && !(is_own(t) && is_promoted(code))) return;
    if (opp(f) > 2 || file_of(e) < 2 || file_of(e) > 8) return;
    const int gold = own_hand(kind_gold), silver = own_hand(kind_silver),
              bishop = own_hand(kind_bishop);
    const int kinds = (gold > 0) + (silver > 0) + (bishop > 0);
    if (gold < 2 && silver < 2 && kinds < 2) return;
    const int up = e + off(10), down = e - off(10);
    if (!is_enemy(up) || !is_enemy(down)) return;
    auto gold_or_silver = [](int s) {
        return enemy_piece(s, kind_gold) || enemy_piece(s, kind_silver);
    };
    auto lance_or_pawn = [](int s) {
        return enemy_piece(s, kind_lance) || enemy_piece(s, kind_pawn);
    };
    // Two files away on the king's second rank, on the side of the gold or silver.
    int target;
    if (gold_or_silver(up) && lance_or_pawn(down) && view_file(e) <= 7)
        target = e + off(21);
    else if (gold_or_silver(down) && lance_or_pawn(up) && view_file(e) >= 3)
        target = e - off(19);
    else
        return;
    if (!is_empty(target) || opp(target) > 1) return;
    if (silver)
        drop(kind_silver, target, 50, plan_reason::backrank_drop_21, 0);
    else if (bishop)
        drop(kind_bishop, target, 50, plan_reason::backrank_drop_21, 0);
    else
        drop(kind_gold, target, 50, plan_reason::backrank_drop_21, 0);
}

void plan_backrank_gold_front_drops(int f, int t) {
    if (front_square() == 0 || !is_board_square(f) || !is_board_square(t)) return;
    if (own(f) != 1 || opp(f) != 1 || !enemy_piece(f, kind_gold)) return;
    const int gold = own_hand(kind_gold), silver = own_hand(kind_silver),
              bishop = own_hand(kind_bishop);
    if (gold != 2 && !(gold && (silver || bishop))) return;
    // T2 + 10 first; T2 - 10 only when T2 + 10 holds a piece (or is off the board).
    int target = t + off(10);
    if (!is_empty(target)) target = t - off(10);
    if (!is_empty(target) || opp(target) > 1) return;
    if (silver) drop(kind_silver, target, 50, plan_reason::backrank_gold_front_drops, f);
    if (bishop) drop(kind_bishop, target, 50, plan_reason::backrank_gold_front_drops, f);
    if (gold >= 2) drop(kind_gold, target, 50, plan_reason::backrank_gold_front_drops, f);
}

}  // namespace quendo
