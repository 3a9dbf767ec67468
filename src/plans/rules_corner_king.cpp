// Corner king attacks: plans against a king in a corner of its back rank. Each rule tests the
// squares of the corner it finds the king in, written here for sente and the corner 11.
#include "plans/rules_corner_king.h"

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_registry.h"
#include "plans/plan_view.h"
#include "plans/rules_castle_walls.h"
#include "position/piece_values.h"

namespace quendo {

using namespace plan_view;

namespace {

// The corner the enemy king stands in. Squares are written for the corner 11 and reflected
// across the fifth file for the corner 91 (file f becomes 10 - f), then turned round for gote.
struct corner {
    bool ninth_file = false;

    int operator()(int s) const {
        return at(ninth_file ? make_square(10 - file_of(s), rank_of(s)) : s);
    }
    // The diagonal step from 21 away from the corner.
    int diagonal_step() const {
        const int step = ninth_file ? -9 : 11;
        return sente_side() ? step : -step;
    }
};

// False when the enemy king is absent or not in one of the two corners.
bool find_corner(corner& c) {
    const int king = enemy_king();
    if (king == 0) return false;
    if (king == at(11)) {
        c.ninth_file = false;
        return true;
    }
    if (king == at(91)) {
        c.ninth_file = true;
        return true;
    }
    return false;
}

// A drop of the kind when the side holds one (a stale hand slot is never read).
void add_drop(int kind, int to, int score, int reason, int extra_square = 0) {
    if (own_hand(kind) > 0) plan_add(own_slot(kind), to, score, reason, extra_square, 0);
}

// The first of the side's attackers of the square takes the enemy piece on it.
void first_attacker_takes(int s, int reason) {
    const int from = own_first(s);
    plan_add(from, promoting_when_allowed(from, s), 100, reason, 0, 0);
}

int gold_value() {
    return capture_value[kind_gold];
}

// ---- The rules on a corner found ------------------------------------------------------------

void silver_front_drop(const corner& c) {
    const int golds = own_hand(kind_gold), silvers = own_hand(kind_silver);
    if (golds == 0 || (golds < 2 && silvers == 0)) return;
    const int s = c(22), front = c(23), beside = c(12), back = c(31);
    if (!enemy_piece(s, kind_silver) || opp(s) > 1) return;
    if (!is_empty(front) || opp(front) > 1 || !is_empty(beside) || opp(beside) > 1) return;
    if (!own_piece(back, kind_silver) && !own_piece(back, kind_bishop) &&
        !own_piece(back, kind_horse) && !own_piece(back, kind_dragon))
        return;
    add_drop(silvers > 0 ? kind_silver : kind_gold, front, 100,
             plan_reason::corner_silver_front_drop);
}

void bishop_diagonal(const corner& c, int gold_square) {
    if (opp(gold_square) == 0) return;
    const int step = c.diagonal_step();
    const int x = c(21);
    if (!is_empty(x) || !is_empty(x + step)) return;
    const int score = gold_value() / 2;
    for (int q = x + step; is_empty(q); q += step) {
        if (opp(q) != 0) continue;
        add_drop(kind_bishop, q, score, plan_reason::corner_bishop_diagonal);
        for (int i = 0; i < own(q); ++i) {
            const int a = own_attacker(q, i);
            if (!own_piece(a, kind_bishop) && !own_piece(a, kind_horse)) continue;
            const int to = promotion_status_nodrop(a, q, code_at(a)) != 0 ? q | promote_flag : q;
            plan_add(a, to, score, plan_reason::corner_bishop_diagonal, 0, 0);
        }
    }
}

void knight_or_pawn_23(const corner& c, int quick) {
    const int g = c(31), p = c(23);
    if (!enemy_piece(g, kind_gold) || !enemy_piece(c(22), kind_silver)) return;
    if (quick == 0) bishop_diagonal(c, g);
    if (opp(p) >= 2 || opp(g) >= 2 || own(g) == 0) return;
    const int rook = own_first(g);
    if (!own_piece(rook, kind_rook) && !own_piece(rook, kind_dragon)) return;
    if (is_enemy(p)) {
        if (own(p) == 0) return;
        const int a = own_first(p);
        if (own_piece(a, kind_knight))
            plan_add(a, p, 20, plan_reason::corner_knight_or_lance_23, g, 0);
        else if (own_piece(a, kind_lance))
            plan_add(a, p | promote_flag, 20, plan_reason::corner_knight_or_lance_23, g, 0);
    } else if (is_empty(p) && has_pawn_in_file(p, side_colour()) == 0) {
        add_drop(kind_pawn, p, 20, plan_reason::corner_knight_or_lance_23, g);
    }
}

void drop_32(const corner& c) {
    if (own_hand(kind_gold) == 0 && own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0)
        return;
    const int x = c(21), q = c(32);
    if (!enemy_piece(c(22), kind_silver) || !enemy_piece(x, kind_knight)) return;
    if (own(x) == 0 || opp(x) > 1 || !is_empty(q) || opp(q) != 0) return;
    add_drop(kind_silver, q, 100, plan_reason::corner_drop_32);
    add_drop(kind_gold, q, 100, plan_reason::corner_drop_32);
    add_drop(kind_bishop, q, 100, plan_reason::corner_drop_32);
}

void gold_drop_32(const corner& c) {
    const int golds = own_hand(kind_gold);
    if (golds == 0) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0 && golds < 2) return;
    const int s = c(22), q = c(32);
    if (!is_empty(s) || own(s) == 0 || opp(s) > 2) return;
    if (!enemy_piece(c(21), kind_knight) || !enemy_piece(c(12), kind_lance)) return;
    if (!enemy_piece(c(31), kind_silver) || !is_empty(q) || opp(q) >= 2) return;
    add_drop(kind_gold, q, 100, plan_reason::corner_gold_drop_32);
}

void lance_behind_pawn(const corner& c) {
    if (own_hand(kind_lance) == 0 || !enemy_piece(c(22), kind_silver)) return;
    const int p = c(23);
    if (!enemy_piece(p, kind_pawn) || !is_empty(p + back()) || !is_empty(p + 2 * back())) return;
    // The last empty square below the pawn, before a piece or the edge of the board.
    int last = p + 2 * back();
    while (is_empty(last + back())) last += back();
    if (own(last) >= opp(last))
        add_drop(kind_lance, last, 5, plan_reason::corner_lance_behind_pawn, p);
}

void pawn_drop_32(const corner& c) {
    if (own_hand(kind_pawn) == 0 && own_hand(kind_lance) == 0) return;
    if (own_hand(kind_gold) == 0 && own_hand(kind_rook) == 0) return;
    const int x = c(21), q = c(32);
    if (!is_empty(x) || !is_empty(q) || !enemy_piece(c(31), kind_gold)) return;
    if (own(x) == 0 || opp(x) > 2) return;
    const int score = gold_value() + 5;
    if (own_hand(kind_pawn) > 0 && can_drop_pawn(side_colour(), q))
        add_drop(kind_pawn, q, score, plan_reason::corner_pawn_drop_32);
    else
        add_drop(kind_lance, q, score, plan_reason::corner_pawn_drop_32);
}

// The hub's own plan: a silver (else a gold) on 33, the square diagonally in front of the
// silver, when a gold or promoted piece of the side already stands on 32.
void drop_33(const corner& c) {
    const int golds = own_hand(kind_gold), silvers = own_hand(kind_silver);
    const int rooks = own_hand(kind_rook);
    const bool hand = golds >= 2 || (golds == 1 && (silvers > 0 || rooks > 0)) ||
                      (golds == 0 && silvers > 0 && rooks > 0);
    if (!hand) return;
    const int q = c(33), g = c(32);
    if (!is_empty(q) || !is_empty(c(31))) return;
    if (!enemy_piece(c(22), kind_silver) || !enemy_piece(c(21), kind_knight)) return;
    if (opp(q) > 2) return;
    if (!own_piece(g, kind_gold) && !(is_own(g) && is_promoted(code_at(g)))) return;
    add_drop(silvers > 0 ? kind_silver : kind_gold, q, 100, plan_reason::corner_drop_33);
}

void knight_capture(const corner& c) {
    const int front = c(23);
    if (!is_empty(front) || opp(front) != 0) return;
    if (is_empty(c(12)) || is_empty(c(22)) || is_empty(c(21))) return;
    for (int slot = 23; slot <= 26; ++slot) {  // the knights' piece-list slots
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_enemy(s)) continue;
        for (int i = 0; i < own(s); ++i) {
            const int a = own_attacker(s, i);
            plan_add(a, promoting_when_allowed(a, s), 100, plan_reason::corner_knight_capture, 0,
                     0);
        }
    }
}

void gold_capture(const corner& c) {
    knight_capture(c);
    const int x = c(21), g = c(31), a = c(41), b = c(42);
    if (!is_empty(x) || opp(x) >= 3 || own(x) == 0) return;
    if (own(g) > 0 && (enemy_piece(g, kind_gold) || enemy_piece(g, kind_rook)))
        first_attacker_takes(g, plan_reason::corner_gold_capture);
    if (!enemy_piece(g, kind_gold)) return;
    const bool gold_in_hand = own_hand(kind_gold) > 0;
    if (is_enemy(a) && opp(a) == 1 && own(a) > 0) {
        if (gold_in_hand || enemy_piece(a, kind_gold))
            first_attacker_takes(a, plan_reason::corner_gold_capture);
        if (gold_in_hand && own_hand(kind_silver) > 0 && rook_on_same_rank(a) != 0)
            add_drop(kind_gold, x, 100, plan_reason::corner_gold_capture);
    }
    if (is_enemy(b) && opp(b) == 1 && own(b) > 0 && (gold_in_hand || enemy_piece(b, kind_gold)))
        first_attacker_takes(b, plan_reason::corner_gold_capture);
}

}  // namespace

// ---- The rules as the detector calls them ------------------------------------------------------

void plan_corner_silver_front_drop() {
    corner c;
    if (find_corner(c)) silver_front_drop(c);
}
void plan_corner_knight_or_pawn_23(int quick) {
    corner c;
    if (find_corner(c)) knight_or_pawn_23(c, quick);
}
void plan_corner_bishop_diagonal(int gold_square) {
    corner c;
    if (find_corner(c) && is_board_square(gold_square)) bishop_diagonal(c, gold_square);
}
void plan_corner_drop_32() {
    corner c;
    if (find_corner(c)) drop_32(c);
}
void plan_corner_gold_drop_32() {
    corner c;
    if (find_corner(c)) gold_drop_32(c);
}
void plan_corner_lance_behind_pawn() {
    corner c;
    if (find_corner(c)) lance_behind_pawn(c);
}
void plan_corner_pawn_drop_32() {
    corner c;
    if (find_corner(c)) pawn_drop_32(c);
}
void plan_corner_king_knight_capture() {
    corner c;
    if (find_corner(c)) knight_capture(c);
}
void plan_corner_king_gold_capture() {
    corner c;
    if (find_corner(c)) gold_capture(c);
}

void plan_corner_hub(int quick) {
    corner c;
    if (!find_corner(c)) return;
    silver_front_drop(c);
    knight_or_pawn_23(c, quick);
    drop_32(c);
    gold_drop_32(c);
    if (quick == 0) lance_behind_pawn(c);
    pawn_drop_32(c);
    drop_33(c);
}

}  // namespace quendo
