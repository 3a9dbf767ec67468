// Pawn, line and promoted-piece play.
#include "plans/rules_play.h"

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// Offsets are written for sente and turned for gote by off().
using namespace plan_view;

// Silver, gold, bishop, rook and their promotions: the kinds with bit 2 set.
bool strong_enemy_at(int s) {
    return is_enemy(s) && (kind_at(s) & 4) != 0;
}

// Statuses 1 and 2 both get the flag, so a caller that also wants the unpromoted move must add it
// itself, as clear_pawn_path_from does for silvers.
int promoting(int from, int to) {
    const int status = promotion_status_at(from, to);
    return status == 1 || status == 2 ? to | promote_flag : to;
}

// ---- plan_clear_pawn_path ------------------------------------------------------------------

enum class clear_mode { normal, knight, equal };

// p is the occupied square in front of the pawn. With fewer own than enemy attackers on it nothing
// is proposed. With equal counts a knight may only take a knight; at 2 against 2 other pieces may
// only capture; at 1 against 1 the rule goes on in normal mode only if the lone enemy attacker is
// the king.
void clear_pawn_path_from(int p) {
    const int mover = cur_board[p];
    const int mk = kind_of(mover);
    const int ours = own(p), theirs = opp(p);
    if (ours < theirs) return;
    clear_mode mode = clear_mode::normal;
    if (ours == theirs) {
        if (mk == kind_knight)
            mode = clear_mode::knight;
        else if (ours < 2) {
            if (placed_enemy_king() == 0 || opp_first(p) != placed_enemy_king()) return;
        } else
            mode = clear_mode::equal;
    }
    // near holds one or two squares in front of the enemy king or diagonally in front of it: for
    // sente against a king on 51 these are 52, 53, 42 and 62. It adds 10 to the score and lifts
    // the pawn test on quiet moves below.
    const int e = placed_enemy_king();
    const bool near =
        e != 0 && (p == e + off(1) || p == e + off(2) || p == e + off(-9) || p == e + off(11));
    // Silvers and everything above them (golds, bishops, rooks, kings, promoted pieces).
    const bool above_knight = mk > kind_knight;

    sq_list targets;
    move_targets(p, side_colour(), targets);
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        // The king may not step onto a square the enemy attacks, not even to capture.
        if (mk == kind_king && opp(u) > 0) continue;
        const int to = promoting(p, u);
        int value = 0;
        if (mode == clear_mode::knight) {
            if (!enemy_piece(u, kind_knight)) continue;
        } else if (is_empty(u)) {
            // With equal counts on p a quiet move is dropped, so only captures remain.
            if (mode == clear_mode::equal) continue;
            if (!near && above_knight && opp(u) > 0 && target::kind_at(opp_first(u)) == kind_pawn)
                continue;
            // The mover normally counts as one attacker of u, so an attacked empty square needs a
            // second own piece behind it.
            if (own(u) < 2 && opp(u) > 0) continue;
            value = estimate_move_value(p, to, side_colour());
            if (value < 1) continue;
        }
        // Captures skip the estimate and keep value 0. They gain only when the taken kind ranks
        // above the mover's, by the difference of the two values.
        int score = promo_gain[kind_pawn] + value + (near ? 10 : 0);
        // Kinds are compared without the colour bit, so that both sides score alike.
        if (is_enemy(u) && target::kind_at(u) > mk)
            score += target::value(cur_board[u]) - target::value(mover);
        plan_add(p, to, score, plan_reason::clear_pawn_path, 0, 0);
        // Status 1 leaves the silver a choice, so the unpromoted move is proposed as well, at the
        // same score.
        if (mk == kind_silver && promotion_status_at(p, u) == 1)
            plan_add(p, u, score, plan_reason::clear_pawn_path, 0, 0);
    }
}

// ---- plan_bishop_diagonal ------------------------------------------------------------------

// The first and last empty squares behind the attacked piece the enemy does not cover, and the
// square the walk stopped on.
struct behind_walk {
    int first_free = 0;
    int last_free = 0;
    int stop = 0;
};

// The walk ends on the first square that is not empty, which may lie off the board; the caller
// tells the cases apart by stop. Cover is read from the current position, so a square that the
// piece on x covers itself is not free.
behind_walk walk_behind(int x, int step) {
    behind_walk w;
    int s = x + step;
    while (is_empty(s)) {
        if (opp(s) == 0) {
            if (w.first_free == 0) w.first_free = s;
            w.last_free = s;
        }
        s += step;
    }
    w.stop = s;
    return w;
}

}  // namespace

void plan_clear_pawn_path() {
    refresh_cur_pointers();
    for (int slot = 1; slot <= 18; ++slot) {
        const int d = cur_piece_list[slot];
        if (!own_piece(d, kind_pawn)) continue;
        // From view rank 4 one push already reaches the promotion zone: a sente pawn on 74 needs
        // 73 cleared.
        if (view_rank(d) > 4) continue;
        const int p = d + fwd();
        if (!is_own(p)) continue;
        if (game_stage == 3 && zone_attack_level(side_colour(), p) < 2) continue;
        clear_pawn_path_from(p);
    }
}

// Promoted minor pieces move like golds, so each step is judged by the strong enemy pieces it
// would attack from the new square. Every destination needs strictly more own than enemy
// attackers, and only pieces within five files and five ranks of the king are tried.
void plan_promoted_approach() {
    refresh_cur_pointers();
    const int e = placed_enemy_king();
    if (e == 0) return;
    for (int slot = 1; slot <= 26; ++slot) {
        const int p = cur_piece_list[slot];
        if (!is_own(p)) continue;
        if (target::file_distance(p, e) > 5) continue;
        const int rd = rank_of(p) - rank_of(e);
        if (rd > 5 || rd < -5) continue;
        const int kind = target::kind_at(p);
        if (kind == kind_pawn) {
            const int q = p + fwd();
            if (view_rank(p) > 4 || !is_empty(q)) continue;
            if (opp(q) >= own(q)) continue;
            // These are the squares on either side of q, which the new tokin attacks sideways: for
            // a sente pawn on 74 stepping to 73 they are 83 and 63.
            if (strong_enemy_at(p + off(9)) || strong_enemy_at(p + off(-11)))
                plan_add(p, q | promote_flag, 20, plan_reason::promoted_approach, 0, 0);
            continue;
        }
        if (kind != kind_tokin && kind != kind_promoted_lance && kind != kind_promoted_knight)
            continue;
        const auto open_to = [&](int s) { return (is_empty(s) || is_enemy(s)) && opp(s) < own(s); };
        // On the last rank the piece cannot go forward, so a step back is tried as well: from 51
        // to 52 when a strong piece stands on 62 or 42.
        if (view_rank(p) == 1) {
            const int q = p + back();
            if (open_to(q) && (strong_enemy_at(p + off(11)) || strong_enemy_at(p + off(-9))))
                plan_add(p, q, 20, plan_reason::promoted_approach, 0, 0);
        }
        // Towards the king's file, keeping off the two files nearest each edge; a piece on
        // the king's file already stands in front of it.
        const int pf = file_of(p), kf = file_of(e);
        if (pf == kf) continue;
        // step is a plain file step, not turned by off(), because pf and kf are plain files too.
        // The edge test lets a piece on file 4 go down to 3 and one on file 6 go up to 7, no
        // further.
        const int step = kf < pf ? -10 : 10;
        if (step < 0 ? pf < 4 : pf > 6) continue;
        const int side_sq = p + step;
        if (open_to(side_sq) &&
            (strong_enemy_at(side_sq + step) || strong_enemy_at(side_sq + step + fwd()) ||
             strong_enemy_at(side_sq + back())))
            plan_add(p, side_sq, 20, plan_reason::promoted_approach, 0, 0);
        // From view rank 1 this square is off the board, hence the test before the attack counts
        // are read.
        const int diag = side_sq + fwd();
        if (!is_board_square(diag) || is_own(diag)) continue;
        if (opp(diag) < own(diag) &&
            (strong_enemy_at(diag + step) || strong_enemy_at(diag + step + fwd())))
            plan_add(p, diag, 20, plan_reason::promoted_approach, 0, 0);
    }
}

// The pawn goes to y, in front of the first enemy piece x on the diagonal. If x takes it, x leaves
// the diagonal and the bishop's line opens. With a sente bishop on 88 and x on 33, y is 34 and the
// squares behind are 22 and 11. The parameter fwd hides the function fwd() here, so back is
// derived from it.
void plan_bishop_diagonal(int bishop_square, int step, int fwd) {
    refresh_cur_pointers();
    const int back = -fwd;
    int x = bishop_square + step;
    while (is_empty(x)) x += step;
    if (!is_enemy(x)) return;
    const int xk = target::kind_at(x);
    if (xk == kind_pawn) {
        // A pawn is a minor target, tried only at search_depth 2 or less, or up to 4 while
        // game_stage is at most 1.
        if (!(search_depth <= 2 || (game_stage <= 1 && search_depth <= 4))) return;
    } else if (xk == kind_gold || xk == kind_silver) {
        // A gold or silver that can step off the diagonal without loss is no target.
        if (is_empty(x - step) && is_safe_move(x, x - step)) return;
        // Only the silver is tested on this square, since a gold cannot move diagonally backwards.
        if (xk == kind_silver && is_empty(x + step) && is_safe_move(x, x + step)) return;
    }
    const int y = x + back;
    if (!is_empty(y)) return;
    // Either two own pieces cover y, or x is its only enemy guard.
    if (!(own(y) > 1 || (opp(y) < 2 && opp_first(y) == x))) return;
    int from = 0;
    // A push is preferred to a drop; the drop also needs a file without an own pawn.
    if (own_piece(y + back, kind_pawn))
        from = y + back;
    else if (hand_count(plan_context.side_index, kind_pawn) > 0 &&
             !has_pawn_in_file(y, side_colour()))
        from = hand_slot(plan_context.side_index, kind_pawn);
    else
        return;

    const behind_walk w = walk_behind(x, step);
    int target_sq = 0, extra = 0, kind = 0;
    // The line runs to the edge: the bishop can land behind x, which is valued like a dragon. If
    // 22 and 11 are both free, target_sq is 11 and extra is 22.
    if (!is_board_square(w.stop)) {
        if (w.last_free == 0) return;
        target_sq = w.last_free;
        extra = w.first_free;
        kind = kind_dragon;
    } else if (is_own(w.stop)) {
        return;
    } else {
        const int wk = target::kind_at(w.stop);
        // A king always counts as a target; another enemy piece only when its attackers and
        // defenders are equal in number.
        if (wk != kind_king && opp(w.stop) != own(w.stop)) return;
        target_sq = w.stop;
        kind = wk;
    }
    int score = base_value[kind] / 2;
    const int status = promotion_status_at(bishop_square, target_sq);
    if (status == 1 || status == 2) score += promo_gain[target::kind_at(bishop_square)] / 2;
    // The cap keeps this plan at 10 or less however valuable the target is.
    if (score > 10) score = 10;
    if (score == 0) return;
    plan_add(from, y, score, plan_reason::bishop_diagonal, target_sq, extra);
}

void plan_bishop_lines() {
    refresh_cur_pointers();
    for (int slot = 35; slot <= 36; ++slot) {
        const int b = cur_piece_list[slot];
        if (!own_piece(b, kind_bishop) && !own_piece(b, kind_horse)) continue;
        plan_bishop_diagonal(b, off(-11), fwd());
        plan_bishop_diagonal(b, off(9), fwd());
    }
}

void plan_lance_rook_file_drop() {
    refresh_cur_pointers();
    const int e = placed_enemy_king();
    if (e == 0) return;
    const bool enemy_hand_empty = hand_total(plan_context.enemy_index) == 0;
    const int lances = hand_count(plan_context.side_index, kind_lance),
              rooks = hand_count(plan_context.side_index, kind_rook);
    // Only neighbours of the king on the side's own half of it count, those with a higher view
    // rank.
    for (const int d : king_scan_steps) {
        const int n = e + d;
        if (!is_board_square(n) || view_rank(n) <= view_rank(e)) continue;
        const int theirs = opp(n);
        const bool qualifies = (theirs > 0 && opp_first(n) == e) ||
                               (cur_ply < 4 && theirs == 2 && enemy_hand_empty) || theirs <= own(n);
        if (!qualifies) continue;
        const int ours = own(n);
        for (int i = 0; i < ours; ++i) {
            const int u = own_attacker(n, i);
            // A slider seen through an own piece repeats the entry before it.
            if (i > 0 && u == own_attacker(n, i - 1)) continue;
            const int uk = target::kind_at(u);
            if (!is_own(u) || (uk != kind_lance && uk != kind_rook && uk != kind_dragon)) continue;
            if (target::file_distance(u, e) != 1) continue;
            if (enemy_piece(u + fwd(), kind_pawn)) continue;
            // Walks back from u over empty squares the enemy does not cover. Each is a place for
            // another own rook or dragon to double behind u.
            for (int z = u + back(); is_empty(z) && opp(z) == 0; z += back()) {
                const int oz = own(z);
                for (int k = 0; k < oz; ++k) {
                    const int a = own_attacker(z, k);
                    if (a == u || (k > 0 && a == own_attacker(z, k - 1))) continue;
                    const int ak = target::kind_at(a);
                    if (is_own(a) && (ak == kind_rook || ak == kind_dragon))
                        plan_add(a, z, 50, plan_reason::lance_rook_file_drop, 0, 0);
                }
                const int next = z + back();
                // z is the last usable square of the walk, so the drop goes as far from u as
                // possible. With a sente lance on 45, 46 and 47 free and 48 occupied, rook moves
                // go to 46 or 47 but drops only to 47.
                const bool blocked = !is_empty(next) || opp(next) > 0;
                if (blocked && (lances > 0 || rooks > 0) && view_rank(z) >= view_rank(e)) {
                    if (lances > 0)
                        plan_add(hand_slot(plan_context.side_index, kind_lance), z, 50,
                                 plan_reason::lance_rook_file_drop, 0, 0);
                    if (rooks > 0)
                        plan_add(hand_slot(plan_context.side_index, kind_rook), z, 50,
                                 plan_reason::lance_rook_file_drop, 0, 0);
                    break;
                }
            }
        }
    }
}

}  // namespace quendo
