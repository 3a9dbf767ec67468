// The castle on 82: the enemy king on its second rank on file 8, a silver on 72 and a gold on
// 61 beside it, while the side's rook works along the enemy's first two ranks and a bishop
// aims into the castle. The king on 22 with the silver on 32 and the gold on 41 is the same
// castle on the other wing, where only the first two rules apply. Squares are written for
// sente; at(s) turns them round for gote (110 - s).
#include "plans/rules_castle82.h"

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The kind of the side's piece on s, promotion included; 0 for anything else.
int own_kind(int s) {
    const int c = code_at(s);
    return is_side_piece(c, plan_context.side_colour) ? kind_of(c) : 0;
}
bool rook_or_dragon(int s) {
    return (own_kind(s) & 7) == kind_rook;
}
bool bishop_or_horse(int s) {
    return (own_kind(s) & 7) == kind_bishop;
}
// The side's only attacker of s is its rook or dragon.
bool rook_backed(int s) {
    return own(s) == 1 && rook_or_dragon(own_attacker(s, 0));
}
bool bishop_backed(int s) {
    return own(s) > 0 && bishop_or_horse(own_attacker(s, 0));
}
void drop(int kind, int s, int score, int reason) {
    plan_add(hand_slot(plan_context.side_index, kind), s, score, reason, 0, 0);
}
bool king_on(int s) {
    return plan_context.enemy_king_sq == at(s);
}

}  // namespace

void plan_rank2_castle_hub(int quick) {
    if (king_on(82)) {
        if (quick == 0) plan_castle_silver_gold_62();
        if (!enemy_piece(at(72), kind_silver) || !enemy_piece(at(61), kind_gold)) return;
        plan_castle_bishop_takes(quick);
        if (quick != 0) return;
        plan_castle_knight_drop_75();
        plan_castle_drop_63();
        plan_castle_silver_bishop_71();
        plan_castle_lance_drop_63();
        plan_castle_lance_drop_62();
    } else if (king_on(22)) {
        if (quick == 0) plan_castle_silver_gold_62();
        if (enemy_piece(at(32), kind_silver) && enemy_piece(at(41), kind_gold))
            plan_castle_bishop_takes(quick);
    }
}

void plan_castle_silver_gold_62() {
    const int gold = own_hand(kind_gold), silver = own_hand(kind_silver),
              bishop = own_hand(kind_bishop);
    if (!((gold && (silver || bishop)) || silver >= 2 || (silver && bishop))) return;
    // The silver beside the king, the gold behind it, the square in front of the gold.
    int s, g1, g2, t;
    if (king_on(82)) {
        s = at(72), g1 = at(61), g2 = at(71), t = at(62);
    } else if (king_on(22)) {
        s = at(32), g1 = at(41), g2 = at(31), t = at(42);
    } else {
        return;
    }
    if (!enemy_piece(s, kind_silver)) return;
    if (!enemy_piece(g1, kind_gold) && !enemy_piece(g2, kind_gold)) return;
    if (!is_empty(t) || own(g1) == 0 || opp(t) > own(t) + 1) return;
    // The side's rook must work along the back rank onto the gold's square, as the first
    // attacker or as the second of two.
    if (!rook_or_dragon(own_attacker(g1, 0)) &&
        !(own(g1) == 2 && rook_or_dragon(own_attacker(g1, 1))))
        return;
    if (silver >= 2 || (silver && bishop))
        drop(kind_silver, t, 50, plan_reason::castle_silver_gold_62);
    if (gold) drop(kind_gold, t, 50, plan_reason::castle_silver_gold_62);
}

void plan_castle_bishop_takes(int) {
    if (!own_hand(kind_gold) || !(own_hand(kind_silver) || own_hand(kind_bishop))) return;
    const int q = at(51);
    if (!is_side_piece(code_at(q), plan_context.enemy_colour)) return;
    if (king_on(82)) {
        if (!bishop_backed(at(71))) return;
    } else if (king_on(22)) {
        if (!bishop_backed(at(31))) return;
    } else {
        return;
    }
    if (own(q) == 0) return;
    // Only the rook takes: the bishop behind 71 then reaches into the castle.
    const int from = own_attacker(q, 0);
    if (own_kind(from) == kind_rook)
        plan_add(from, q | promote_flag, 100, plan_reason::castle_bishop_takes, 0, 0);
    else if (own_kind(from) == kind_dragon)
        plan_add(from, q, 100, plan_reason::castle_bishop_takes, 0, 0);
}

void plan_castle_knight_drop_75() {
    if (!own_hand(kind_knight)) return;
    if (!(own_hand(kind_lance) || own_hand(kind_silver) || own_hand(kind_gold))) return;
    if (!enemy_piece(at(63), kind_gold)) return;
    if (!enemy_piece(at(73), kind_pawn) && !enemy_piece(at(73), kind_knight)) return;
    if (opp(at(61)) != 1 || !rook_backed(at(61))) return;
    // The knight on 75 attacks the gold on 63.
    const int k = at(75);
    if (is_empty(k) && opp(k) == 0) drop(kind_knight, k, 50, plan_reason::castle_knight_drop_75);
}

void plan_castle_drop_63() {
    if (!(own_hand(kind_lance) || own_hand(kind_silver) || own_hand(kind_gold))) return;
    const int q = at(63);
    if (!enemy_piece(at(62), kind_gold)) return;
    if (own(q) == 0 || opp(q) > 2) return;
    if (!rook_backed(at(61)) && !rook_backed(at(62))) return;
    if (!is_empty(q)) return;
    if (own_hand(kind_lance)) {
        drop(kind_lance, q, 50, plan_reason::castle_drop_63);
        return;
    }
    if (own_hand(kind_silver)) drop(kind_silver, q, 40, plan_reason::castle_drop_63);
    if (own_hand(kind_gold)) drop(kind_gold, q, 40, plan_reason::castle_drop_63);
}

void plan_castle_silver_bishop_71() {
    if (!own_hand(kind_silver) && !own_hand(kind_bishop)) return;
    const int q = at(71);
    if (!is_empty(q) || !bishop_backed(q)) return;
    if (own(at(61)) == 0 || !rook_or_dragon(own_attacker(at(61), 0))) return;
    if (own_hand(kind_silver)) drop(kind_silver, q, 30, plan_reason::castle_silver_bishop_71);
    if (own_hand(kind_bishop)) drop(kind_bishop, q, 30, plan_reason::castle_silver_bishop_71);
}

void plan_castle_lance_drop_63() {
    if (!own_hand(kind_lance)) return;
    if (!(own_hand(kind_gold) || own_hand(kind_silver) || own_hand(kind_bishop))) return;
    const int q = at(63), t = at(62);
    if (!is_empty(q) || opp(q) > 1) return;
    if (!is_empty(t) || opp(t) != 1) return;
    if (!rook_backed(at(61))) return;
    drop(kind_lance, q, 50, plan_reason::castle_lance_drop_63);
}

void plan_castle_lance_drop_62() {
    if (!own_hand(kind_lance)) return;
    if (!own_hand(kind_silver) && !own_hand(kind_bishop)) return;
    const int corner = at(91), q = at(62);
    if (!is_empty(corner) || opp(corner) > 1) return;
    if (!is_empty(q) || opp(q) > 1) return;
    if (!rook_backed(at(61))) return;
    drop(kind_lance, q, 50, plan_reason::castle_lance_drop_62);
}

}  // namespace quendo
