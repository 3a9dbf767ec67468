// Castle wall shapes: plans against the pieces of an enemy castle wall. Each rule tests fixed
// squares, written here for sente; at(s) turns them round for gote (110 - s).
#include "plans/rules_castle_walls.h"

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

bool rook_or_dragon(int s) {
    return own_piece(s, kind_rook) || own_piece(s, kind_dragon);
}
// The first of the side's free attackers of q that is a rook or dragon on the line `same`
// picks out.
template <typename Same>
int first_rook_attacker(int q, Same same) {
    if (!is_board_square(q)) return 0;
    for (int i = 0; i < own(q); ++i) {
        const int a = own_attacker(q, i);
        if (rook_or_dragon(a) && same(a)) return a;
    }
    return 0;
}

}  // namespace

// A dragon diagonally next to q attacks it too but shares neither rank nor file, so this reader
// and rook_on_same_file both pass over it. Each returns 0 when no attacker fits, and callers test
// for that.
int rook_on_same_rank(int q) {
    return first_rook_attacker(q, [q](int a) { return rank_of(a) == rank_of(q); });
}
int rook_on_same_file(int q) {
    return first_rook_attacker(q, [q](int a) { return file_of(a) == file_of(q); });
}

// Plans the rook's sideways move to the nearest unwatched square it reaches behind the pawn. For
// sente, if 25 is watched and 26 is not, a rook on 76 that attacks 26 goes there.
void plan_rook_behind_pawn24() {
    const int p = at(24);
    if (!enemy_piece(p, kind_pawn) || own(p) != 1 || opp(p) != 1) return;
    if (!own_piece(at(23), kind_pawn)) return;
    // Behind the enemy pawn, toward the side's own camp, over empty squares only.
    for (int a = p + back(); is_board_square(a); a += back()) {
        // A piece here would stand between the pawn and a rook placed farther back, so the search
        // ends; a watched square is merely skipped.
        if (!is_empty(a)) return;
        if (opp(a) != 0) continue;
        const int rook = rook_on_same_rank(a);
        if (rook != 0) {
            plan_add(rook, a, 15, plan_reason::rook_behind_pawn24, 0, 0);
            return;
        }
    }
}

// The fifth rank turns onto itself for gote (110 - 15 = 95), so the loop needs no at(). The score
// is the value of the piece the pawn attacks after its step: for sente, 35 to 34 scores the piece
// on 33.
void plan_fifth_rank_pawn_push() {
    for (int j = 15; j <= 95; j += 10) {
        if (!own_piece(j, kind_pawn)) continue;
        const int q = j + fwd();
        const int r = q + fwd();
        if (is_own(q)) continue;
        // Gote needs an enemy piece in front of the pawn; sente also pushes onto an empty
        // square.
        if (!sente_side() && !is_enemy(q)) continue;
        // An enemy pawn on r is left out: it faces q and could take the pushed pawn.
        if (!is_enemy(r) || enemy_piece(r, kind_pawn)) continue;
        // Equal counts, such as one against one, already rule the push out.
        if (opp(q) >= own(q)) continue;
        plan_add(j, q, value_at(r), plan_reason::fifth_rank_pawn_push, 0, 0);
    }
}

namespace {

// Silver, gold, bishop, rook, king or any promoted piece of the enemy.
bool enemy_strong(int s) {
    if (!is_enemy(s)) return false;
    const int code = code_at(s);
    return is_promoted(code) || kind_of(code) >= kind_silver;
}

// The knight drops when the enemy piece on `front` (not a pawn) stands on a strong piece on
// `base` and the side has no pawn on that file.
void knight_drops_at(int front, int base, int first, int second) {
    if (!is_enemy(at(front)) || enemy_piece(at(front), kind_pawn)) return;
    // Two unpromoted pawns on one file are illegal, so a pawn of the side's here would bar the
    // pawn in hand from this file.
    if (!enemy_strong(at(base)) || own_pawn_in_file(at(front))) return;
    // Both squares lie a knight's jump from base: for sente, 26 and 46 each attack 34. Each one
    // that passes gets its own plan.
    for (int d : {first, second}) {
        const int q = at(d);
        if (is_empty(q) && opp(q) == 0)
            plan_add(own_slot(kind_knight), q, 15, plan_reason::knight_drop_castle, 0, 0);
    }
}

}  // namespace

// A pawn must be in hand as well, though only the knight is dropped here. The king's file picks
// the wing: on file 2 only the shape on 33 and 34 is tried, on file 5 both wings are.
void plan_knight_drop_castle() {
    const int king = plan_context.enemy_king_sq;
    if (!is_board_square(king)) return;
    if (own_hand(kind_knight) == 0 || own_hand(kind_pawn) == 0) return;
    const int f = view_file(king);
    // Both sides try the wing of the board's first files first.
    if (sente_side()) {
        if (f <= 5) knight_drops_at(33, 34, 26, 46);
        if (f >= 5) knight_drops_at(73, 74, 86, 66);
    } else {
        if (f >= 5) knight_drops_at(73, 74, 86, 66);
        if (f <= 5) knight_drops_at(33, 34, 26, 46);
    }
}

namespace {

// Takes an enemy pawn standing behind the side's own advanced edge pawn. For sente at corner 11:
// with the side's pawn on 13, an enemy pawn on 15 and 14 empty, a lance on 19 takes on 15 if it is
// the first attacker listed there.
void edge_lance_corner(int corner, bool king_far) {
    const int c = at(corner);
    if (!enemy_piece(c, kind_lance)) return;
    if (game_stage >= 2 && own(c) != 0 && opp(c) == 0 && king_far) return;
    const int third = c + 2 * back();  // the corner's file, third rank
    const int fourth = third + back();
    int pawn = 0;
    if (own_piece(third, kind_pawn))
        pawn = third;
    else if (own_piece(fourth, kind_pawn))
        pawn = fourth;
    if (pawn == 0) return;
    int t = pawn + back();
    while (is_empty(t)) t += back();
    // t is the first occupied square behind the side's pawn. It lies on the fourth rank or farther
    // back, outside the promotion zone, so the capture is planned without promotion.
    if (!enemy_piece(t, kind_pawn) || own(t) == 0) return;
    const int lance = own_first(t);
    if (!own_piece(lance, kind_lance)) return;
    plan_add(lance, t, 10, plan_reason::edge_lance_takes_pawn, 0, 0);
}

}  // namespace

void plan_edge_lance_takes_pawn() {
    const int king = plan_context.enemy_king_sq;
    // With the king off the board both flags stay false, so edge_lance_corner never stands down. A
    // king on file 5 counts as far from both corners.
    const bool on_board = is_board_square(king);
    const bool far_from_11 = on_board && view_file(king) >= 5;
    const bool far_from_91 = on_board && view_file(king) <= 5;
    // Both sides try the corner of the board's first file first.
    if (sente_side()) {
        edge_lance_corner(11, far_from_11);
        edge_lance_corner(91, far_from_91);
    } else {
        edge_lance_corner(91, far_from_91);
        edge_lance_corner(11, far_from_11);
    }
}

namespace {

// The diagonal 71-62-53 open toward 44, with the enemy rook or gold on 82 and 71 unwatched.
bool open_diagonal_to_82() {
    if (own_hand(kind_bishop) == 0) return false;
    // A bishop on 71 attacks 82 in one direction and, through 62 and 53, reaches 44 in the other;
    // a piece on any of these squares would spoil the double attack.
    if (!is_empty(at(71)) || !is_empty(at(62)) || !is_empty(at(53))) return false;
    if (!enemy_piece(at(82), kind_rook) && !enemy_piece(at(82), kind_gold)) return false;
    return opp(at(71)) == 0;
}

}  // namespace

void plan_bishop_drop71_gold82() {
    if (!open_diagonal_to_82()) return;
    if (!is_enemy(at(44)) || opp(at(44)) != 0) return;
    // Only the piece on 44 is scored, although the bishop attacks 82 as well.
    plan_add(own_slot(kind_bishop), at(71), value_at(at(44)), plan_reason::bishop_drop71_gold82, 0,
             0);
}

void plan_pawn34_rook82() {
    if (!open_diagonal_to_82()) return;
    // The silver on 33 is itself a guard of 44, so the count allows no second one beside it. The
    // pawn arriving on 34 attacks that silver.
    if (!enemy_piece(at(33), kind_silver) || opp(at(44)) >= 2) return;
    const int score = value_at(at(44));
    const int q = at(34);
    // A pawn on 35 leaves only the push, since it already bars a pawn drop on the file.
    if (own_piece(at(35), kind_pawn)) {
        if (empty_or_enemy(q)) plan_add(at(35), q, score, plan_reason::pawn34_rook82, 0, 0);
    } else if (own_hand(kind_pawn) > 0 && is_empty(q) && !own_pawn_in_file(q)) {
        plan_add(own_slot(kind_pawn), q, score, plan_reason::pawn34_rook82, 0, 0);
    }
}

void plan_pawn24_rook_file() {
    if (game_stage > 2) return;
    const int p = at(24);
    if (!enemy_piece(p, kind_pawn)) return;
    if (!enemy_piece(at(33), kind_bishop) && !enemy_piece(at(13), kind_bishop)) return;
    // A bishop on 33 or 13 covers 24, so the one guard allowed here can be that bishop. The rook
    // must bear on 24 along the file, which is why the score adds its promotion gain.
    if (opp(p) > 1 || rook_on_same_file(p) == 0) return;
    const int score = capture_value[kind_pawn] + promo_gain[kind_rook];
    if (own_piece(at(35), kind_silver))
        plan_add(at(35), p, score, plan_reason::pawn24_rook_file, 0, 0);
    else if (own_piece(at(15), kind_silver))
        plan_add(at(15), p, score, plan_reason::pawn24_rook_file, 0, 0);
}

void plan_silver_takes_24() {
    if (game_stage > 2) return;
    const int p = at(24);
    if (!enemy_piece(p, kind_pawn) || !enemy_piece(at(22), kind_bishop)) return;
    if (!enemy_piece(at(32), kind_rook) || opp(p) != 0) return;
    // The silver on 35 supports 34 but no longer does so from 24. Asking for two supporters leaves
    // another behind the pawn, which stands on the enemy rook's file.
    if (!own_piece(at(34), kind_pawn) || own(at(34)) < 2) return;
    if (!own_piece(at(35), kind_silver)) return;
    plan_add(at(35), p, capture_value[kind_pawn] + promo_gain[kind_rook],
             plan_reason::silver_takes_24, 0, 0);
}

void plan_bishop_promote_43() {
    const int q = at(43);
    if (!enemy_piece(q, kind_pawn) || !enemy_piece(at(32), kind_gold)) return;
    const int g = at(22);
    if (!enemy_piece(g, kind_silver) && !enemy_piece(g, kind_bishop)) return;
    // The gold on 32 covers both 22 and 43, so a single guard on each points to that gold: if it
    // takes the bishop on 43, it gives up 22 to the rook.
    if (opp(g) != 1 || opp(q) != 1 || rook_on_same_file(g) == 0) return;
    const int bishop = own_first(q);
    if (!own_piece(bishop, kind_bishop)) return;
    plan_add(bishop, promote_to(q), 10, plan_reason::bishop_promote_43, 0, 0);
}

void plan_pawn_drop_34_bishop() {
    const int q = at(34), b = at(44);
    if (own_hand(kind_pawn) == 0 || !enemy_piece(at(33), kind_bishop)) return;
    // The bishop on 33 covers 44, so a count of one leaves it as the sole guard there, and the
    // pawn on 34 attacks it.
    if (!is_empty(q) || !is_enemy(b) || opp(q) > own(q) || opp(b) != 1) return;
    if (!own_piece(own_first(b), kind_bishop)) return;
    // An enemy piece on 22 closes the bishop's retreat along that diagonal.
    if (own_pawn_in_file(q) || !is_enemy(at(22))) return;
    plan_add(own_slot(kind_pawn), q, 10, plan_reason::pawn_drop_34_bishop, 0, 0);
}

// The pushed pawn can be taken on 24 by the pawn on 23 or the bishop on 33; the rule weighs no
// attacker counts and goes by the shape alone.
void plan_pawn25_push() {
    if (own_hand(kind_lance) == 0 || !own_piece(at(16), kind_lance)) return;
    if (!enemy_piece(at(15), kind_pawn) || !enemy_piece(at(33), kind_bishop)) return;
    if (!own_piece(at(25), kind_pawn) || !is_empty(at(24)) || !enemy_piece(at(23), kind_pawn))
        return;
    plan_add(at(25), at(24), 15, plan_reason::pawn25_push, 0, 0);
}

void plan_lance_drop_corner() {
    if (own_hand(kind_lance) == 0 || plan_context.own_king_sq != at(28)) return;
    if (!enemy_piece(at(15), kind_bishop)) return;
    // A lance on 19 reaches the bishop on 15 only over empty squares. The king on 28 covers the
    // lance.
    for (int s : {16, 17, 18, 19})
        if (!is_empty(at(s))) return;
    plan_add(own_slot(kind_lance), at(19), 20, plan_reason::lance_drop_corner, 0, 0);
}

void plan_pawn_drop_22() {
    const int q = at(22), p = at(24);
    if (own_hand(kind_pawn) == 0 || !enemy_piece(at(21), kind_knight)) return;
    if (!is_empty(q) || opp(q) != 1 || !enemy_piece(p, kind_pawn)) return;
    // The knight on 21 can jump only to 33 and 13. With the bishop on one and the other occupied,
    // it has no empty square to escape to when the pawn on 22 attacks it.
    if (!enemy_piece(at(33), kind_bishop) || is_empty(at(13))) return;
    bool rook = false;
    // The rook may stand anywhere in the attacker list; a dragon does not count.
    for (int i = 0; i < own(p) && !rook; ++i) rook = own_piece(own_attacker(p, i), kind_rook);
    if (!rook || own_pawn_in_file(q)) return;
    plan_add(own_slot(kind_pawn), q, capture_value[kind_knight], plan_reason::pawn_drop_22, 0, 0);
}

// The silver on 31 covers both 32 and 22. If it retakes on 22, it no longer guards the gold, which
// the rook attacks.
void plan_gold32_rook_capture() {
    const int g = at(32), b = at(22);
    if (!enemy_piece(g, kind_gold) || !rook_or_dragon(own_first(g))) return;
    if (!enemy_piece(at(31), kind_silver) || opp(g) >= 2) return;
    if (!enemy_piece(b, kind_bishop) || own(b) == 0) return;
    const int from = own_first(b);
    plan_add(from, promoting_when_allowed(from, b), 40, plan_reason::gold32_rook_capture, 0, 0);
}

}  // namespace quendo
