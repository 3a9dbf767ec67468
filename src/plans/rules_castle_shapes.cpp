// Fixed castle shapes: each rule recognises one concrete shape square by square. Squares are
// written for sente; at(s) turns them round for gote (110 - s).
#include "plans/rules_castle_shapes.h"

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/rules_castle_walls.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The free-map count of the side with that index (1 sente, 0 gote).
int count_of(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
bool piece_is(int s, int colour, int kind) {
    return code_at(s) == make_piece(colour, kind);
}
bool is_bishop_or_horse(int code) {
    return is_piece(code) && (code & 7) == kind_bishop;
}
bool unpromoted_rook_or_lance(int s) {
    return own_piece(s, kind_rook) || own_piece(s, kind_lance);
}

}  // namespace

int own_bishop_attacker(int s) {
    if (!is_board_square(s)) return 0;
    for (int i = 0; i < own(s); ++i) {
        const int a = own_attacker(s, i);
        if (is_side_piece(code_at(a), side_colour()) && is_bishop_or_horse(code_at(a))) return a;
    }
    return 0;
}

// ---- The king on 82 behind a silver on 72 -------------------------------------------------------

namespace {

// One of the two shapes, read with fixed colours: `shape` is the colour of the silver and the
// gold, `stepped` the colour of the pawn or lance in front of the silver, `diagonal` the step
// from the side's bishop to that square.
void rook_silver_break(int silver, int gold, int front, int shape, int stepped, int diagonal) {
    const int shape_index = side_index(shape);
    if (!piece_is(silver, shape, kind_silver) || !piece_is(gold, shape, kind_gold)) return;
    if (count_of(gold, shape_index) != 1) return;
    if (!piece_is(front, stepped, kind_pawn) && !piece_is(front, stepped, kind_lance)) return;
    if (count_of(front, shape_index) > 1) return;
    const int rook = rook_on_same_rank(gold);
    if (rook == 0) return;
    const int bishop = own_bishop_attacker(front);
    if (bishop == 0 || step_between(bishop, front) != diagonal) return;
    // The shape is chosen by the king square alone, yet the rook never takes a gold of its own
    // side: then the side's bishop and that gold would both count at the front square.
    plan_add(rook, own_piece(rook, kind_rook) ? promote_to(gold) : gold, 50,
             plan_reason::castle82_rook_silver_break, 0, 0);
}

}  // namespace

void plan_castle82_rook_silver_break() {
    if (enemy_king() == 82) rook_silver_break(72, 71, 62, gote, sente, 9);
    if (enemy_king() == 28) rook_silver_break(38, 39, 48, sente, gote, -9);
}

void plan_bishop_takes_52() {
    if (own_hand(kind_bishop) == 0 && own_hand(kind_silver) == 0) return;
    int silver = 0, corner = 0, side = 0;
    if (enemy_king() == at(82)) {
        silver = at(72), corner = at(71), side = at(61);
    } else if (enemy_king() == at(22)) {
        silver = at(32), corner = at(31), side = at(41);
    } else {
        return;
    }
    if (!enemy_piece(silver, kind_silver) || !is_empty(corner)) return;
    const bool gold_held = enemy_piece(side, kind_gold) && opp(corner) <= 2;
    const bool silver_held = enemy_piece(side, kind_silver) && opp(corner) <= 1;
    if (!gold_held && !silver_held) return;
    if (rook_on_same_rank(side) == 0) return;
    const int target = at(52);
    if (!is_enemy(target) || own(target) == 0) return;
    const int from = own_first(target);
    if (own_piece(from, kind_bishop))
        plan_add(from, promote_to(target), 100, plan_reason::bishop_takes_52, 0, 0);
    else if (own_piece(from, kind_horse))
        plan_add(from, target, 100, plan_reason::bishop_takes_52, 0, 0);
}

// ---- The king in the 99 corner --------------------------------------------------------------

void plan_corner99_edge_promote() {
    // Gote's rule only: sente has no form of it.
    if (sente_side() || cur_ply > 4 || enemy_king() != 99) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_gold) == 0) return;
    if (!is_empty(97) && !is_enemy(97)) return;
    if (opp(98) > 2 || opp(88) > 2 || opp(97) != 0 || opp(87) != 0) return;
    if (enemy_piece(89, kind_gold)) return;
    if (!is_own(87) || !is_promoted(code_at(87))) return;
    for (int i = 0; i < own(97); ++i) {
        const int a = own_attacker(97, i);
        if (a == 87) continue;
        const int code = code_at(a);
        if (!is_side_piece(code, side_colour()) || is_promoted(code)) continue;
        const int kind = kind_of(code);
        if (kind == kind_pawn || kind == kind_lance || kind == kind_knight || kind == kind_silver) {
            plan_add(a, promote_to(97), 100, plan_reason::corner99_edge_promote, 0, 0);
            return;
        }
    }
}

// ---- Gold drops and moves beside the silver on 72 ----------------------------------------------

void plan_gold_drop_62() {
    if (own_hand(kind_gold) == 0) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0) return;
    int silver = 0, drop = 0, corner = 0;
    if (enemy_king() == at(82)) {
        silver = at(72), drop = at(62), corner = at(71);
    } else if (enemy_king() == at(22)) {
        silver = at(32), drop = at(42), corner = at(31);
    } else {
        return;
    }
    if (!enemy_piece(silver, kind_silver)) return;
    if (!is_empty(drop) || opp(drop) != 0) return;
    if (!is_empty(corner) || opp(corner) != 1) return;
    plan_add(own_slot(kind_gold), drop, 20, plan_reason::gold_drop_62, 0, 0);
}

void plan_occupy_square(int s) {
    if (!is_board_square(s) || !is_empty(s) || opp(s) > 0) return;
    for (int i = 0; i < own(s); ++i) {
        const int a = own_attacker(s, i);
        const int code = code_at(a);
        if (!is_side_piece(code, side_colour())) continue;
        const int kind = kind_of(code);
        if (kind == kind_pawn || kind == kind_lance || kind == kind_knight || kind == kind_silver)
            plan_add(a, promote_to(s), 30, plan_reason::occupy_square, 0, 0);
        else if (kind == kind_gold || is_promoted(code))
            plan_add(a, s, 30, plan_reason::occupy_square, 0, 0);
        // A bishop, rook or king stays where it is.
    }
}

void plan_occupy_42() {
    if (enemy_king() == at(22))
        plan_occupy_square(at(42));
    else if (enemy_king() == at(82))
        plan_occupy_square(at(62));
}

void plan_gold_drop_72() {
    if (own_hand(kind_gold) == 0) return;
    int drop = 0, corner = 0, knight = 0, lance = 0, edge_pawn = 0, pawn = 0;
    if (enemy_king() == at(82)) {
        drop = at(72), corner = at(71), knight = at(81), lance = at(91), edge_pawn = at(93),
        pawn = at(83);
    } else if (enemy_king() == at(22)) {
        drop = at(32), corner = at(31), knight = at(21), lance = at(11), edge_pawn = at(13),
        pawn = at(23);
    } else {
        return;
    }
    if (!is_empty(drop) || opp(drop) > 1 || own(drop) == 0) return;
    if (!is_empty(corner) || opp(corner) > 1) return;
    if (!enemy_piece(knight, kind_knight) || !enemy_piece(lance, kind_lance)) return;
    if (!enemy_piece(edge_pawn, kind_pawn) || !enemy_piece(pawn, kind_pawn)) return;
    const int first = own_first(corner);
    const bool bishop_on_corner =
        first != 0 && (own_piece(first, kind_bishop) || own_piece(first, kind_horse));
    if (!bishop_on_corner && own_hand(kind_bishop) == 0) return;
    plan_add(own_slot(kind_gold), drop, 100, plan_reason::gold_drop_72, 0, 0);
}

// ---- The edge pawns on file 2 ------------------------------------------------------------------

void plan_edge_pawn_25() {
    const bool backer = own_piece(at(35), kind_silver) || own_piece(at(35), kind_gold) ||
                        own_piece(at(15), kind_silver) || own_piece(at(15), kind_gold);
    if (!backer) return;
    const int enemy_pawn = at(23), front = at(24), pawn = at(25);
    if (!enemy_piece(enemy_pawn, kind_pawn) || opp(enemy_pawn) > 1) return;
    if (own_piece(pawn, kind_pawn)) {
        if (opp(front) > 1 || is_own(front)) return;
        // Only a rook or lance that is not promoted pushes the pawn from behind.
        for (int i = 0; i < own(pawn); ++i) {
            if (unpromoted_rook_or_lance(own_attacker(pawn, i))) {
                plan_add(pawn, front, 20, plan_reason::edge_pawn_25, 0, 0);
                return;
            }
        }
        return;
    }
    if (own_hand(kind_pawn) == 0 || own(front) < opp(front) || own(enemy_pawn) == 0) return;
    if (!is_empty(front) || !unpromoted_rook_or_lance(own_first(enemy_pawn))) return;
    if (has_pawn_in_file(front, side_colour()) != 0) return;
    plan_add(own_slot(kind_pawn), front, 20, plan_reason::edge_pawn_25, 0, 0);
}

}  // namespace quendo
