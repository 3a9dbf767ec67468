// Plans along slider lines: discoveries, skewers and drops on a line.
#include "plans/rules_slider_lines.h"

#include <algorithm>
#include <cstdlib>

#include "plans/king_danger.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

// Only the board readers are shared: this family's value_at reads the value table for an empty
// square too.
using plan_view::code_at;
using plan_view::is_empty;
using plan_view::is_enemy;
using plan_view::is_own;
using plan_view::opp;
using plan_view::opp_first;
using plan_view::own;

namespace {

constexpr int orthogonal_steps[4] = {-10, -1, 10, 1};
constexpr int diagonal_steps[4] = {-11, 9, 11, -9};

bool enemy_attacks_from(int s, int from) {
    const int n = opp(s);
    for (int i = 0; i < n; ++i)
        if (attack_map.free.attacker(s, plan_context.enemy_index, i) == from) return true;
    return false;
}
// The kind (with promotion) on a square, 0 for empty squares and anything off the board.
int kind_at(int s) {
    const int code = code_at(s);
    return is_piece(code) ? kind_of(code) : 0;
}
int value_of_kind(int kind) {
    return capture_value[kind & 0x0F];
}
int value_at(int s) {
    return value_of_kind(kind_at(s));
}
int gain_of_kind(int kind) {
    return promo_gain[kind & 0x0F];
}
bool is_major(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}
bool is_rook_kind(int kind) {
    return kind == kind_rook || kind == kind_dragon;
}
bool along(int from, int to, int step) {
    const int d = step_between(from, to);
    return d == step || d == -step;
}
// The first square along the step from s (s excluded) that is not empty: a piece's square, or
// 0 when the walk reaches the edge.
int first_piece_from(int s, int step) {
    int t = s + step;
    while (is_empty(t)) t += step;
    return is_board_square(t) ? t : 0;
}
// The enemy king's square, 0 when that king is not on the board.
int enemy_king() {
    const int k = plan_context.enemy_king_sq;
    return is_board_square(k) && cur_board[k] == make_piece(plan_context.enemy_colour, kind_king)
               ? k
               : 0;
}
int king_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
int file_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? std::abs(file_of(a) - file_of(b)) : 99;
}
// Scores pass through plan_add as one byte; a double check that also wins a big piece can add
// up past 255, which must not wrap round to a small score.
int byte_score(int v) {
    return std::min(v, 255);
}

// Adds the blocker's move with each promotion choice: promoted when it may or must promote,
// and also unpromoted when a lance, knight or silver only may; unpromoted when it cannot.
void add_both_promotions(int from, int to, int score, int reason, int extra_square,
                         int extra_value) {
    const int p = promotion_status_at(from, to);
    if (p != promo_never) plan_add(from, promote_to(to), score, reason, extra_square, extra_value);
    const int kind = kind_at(from);
    const bool optional_minor =
        p == promo_may && (kind == kind_lance || kind == kind_knight || kind == kind_silver);
    if (p == promo_never || optional_minor)
        plan_add(from, to, score, reason, extra_square, extra_value);
}

// Puts a piece code on a square for a look at its targets and the old byte back on every exit.
class board_byte_guard {
  public:
    board_byte_guard(int square, int code) : square_(square), saved_(cur_board[square]) {
        cur_board[square] = static_cast<std::uint8_t>(code);
    }
    ~board_byte_guard() { cur_board[square_] = saved_; }
    board_byte_guard(const board_byte_guard&) = delete;
    board_byte_guard& operator=(const board_byte_guard&) = delete;

  private:
    int square_;
    std::uint8_t saved_;
};

// The score of an enemy piece standing behind a skewered piece, -1 when it is no target: a
// rook or dragon, the king, or an undefended piece other than a pawn.
int skewer_score(int s) {
    if (!is_enemy(s)) return -1;
    const int k = kind_at(s);
    if (is_rook_kind(k)) return value_of_kind(k);
    if (k == kind_king) return 30;
    if (opp(s) == 0 && k != kind_pawn) return value_of_kind(k);
    return -1;
}

// The piece behind a bishop's aim for the drop skewers: a rook or dragon, the king when
// allowed, or an undefended piece; late in the game a small piece far from the enemy king is
// not worth the bishop.
bool drop_skewer_target(int s, bool king_allowed, int king) {
    if (!is_enemy(s)) return false;
    const int k = kind_at(s);
    if (!(is_rook_kind(k) || (king_allowed && k == kind_king) || opp(s) == 0)) return false;
    if (game_stage == 3 && (k == kind_pawn || k == kind_lance || k == kind_knight) &&
        file_distance(s, king) > 4)
        return false;
    return true;
}

// The x-ray through T at U and, with U the king, the pieces T alone guards.
void slider_xray(int step, int blocker, int target) {
    const int u = first_piece_from(target, step);
    if (!is_enemy(u)) return;
    const bool king_u = kind_at(u) == kind_king;
    bool pin = false;
    if (!king_u && own(u) != opp(u)) {
        // U is worth aiming at only when T is its sole guard and the side does not reach it yet.
        if (own(u) != 0 || opp(u) != 1 || opp_first(u) != target) return;
        pin = true;
    }
    const int blocker_kind = kind_at(blocker);
    sq_list moves;
    move_targets(blocker, plan_context.side_colour, moves);
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        if (!is_piece(cur_board[m]) || along(blocker, m, step)) continue;
        const int em = opp(m);
        if (em > own(m)) continue;
        const int ei = plan_context.enemy_index;
        if (opp_first(m) != target && !(em > 1 && attack_map.free.attacker(m, ei, 1) == target))
            continue;
        // A guard that takes back on M and still reaches U keeps U guarded.
        if (pin && piece_can_reach(cur_board[target], m, u)) continue;
        const int v = value_at(m) + value_at(u) - value_of_kind(blocker_kind);
        if (v > 0) add_both_promotions(blocker, m, v, plan_reason::slider_xray, u, 0);
    }
    if (!king_u) return;
    // T now pinned to its king: the first piece it alone guards that the side attacks.
    sq_list control;
    piece_control(target, control);
    int c = 0;
    for (int i = 0; i < control.count && !c; ++i) {
        const int s = control.square[i];
        if (is_enemy(s) && opp(s) == 1 && own(s) > 0) c = s;
    }
    if (!c) return;
    const int cap = value_at(c) + 5;
    const bool minor =
        blocker_kind == kind_lance || blocker_kind == kind_knight || blocker_kind == kind_silver;
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        const int p = promotion_status_at(blocker, m);
        if ((!is_piece(cur_board[m]) && p == promo_never) || along(blocker, m, step)) continue;
        const int v = value_at(m) + 10;
        if (p != promo_never)
            plan_add(blocker, promote_to(m), std::min(v + gain_of_kind(blocker_kind), cap),
                     plan_reason::slider_xray, u, 0);
        if (p == promo_never || (p == promo_may && minor))
            plan_add(blocker, m, std::min(v, cap), plan_reason::slider_xray, c, 0);
    }
}

}  // namespace

void plan_slider_lines() {
    const int side = plan_context.side_colour;
    for (int slot = 19; slot <= 22; ++slot) {
        const int s = cur_piece_list[slot];
        if (is_own(s) && kind_at(s) == kind_lance) slider_line_plans(s, plan_context.forward_step);
    }
    for (int slot = 35; slot <= 38; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
        for (int step : slot <= 36 ? diagonal_steps : orthogonal_steps) slider_line_plans(s, step);
    }
}

void slider_line_plans(int s, int d) {
    if (!is_own(s)) return;
    const int side = plan_context.side_colour;
    const int sk = kind_at(s);
    const int b = first_piece_from(s, d);
    if (!is_own(b) || kind_at(b) == kind_king) return;
    const int code_b = cur_board[b];
    const int bk = kind_of(code_b);

    // The line beyond the blocker. An unpromoted bishop or rook outside the zone also keeps the
    // farthest free zone square the enemy does not cover: uncovered, it promotes there.
    // From outside the zone such a piece may promote exactly on the zone's squares, so the
    // walk asks the zone itself rather than the piece's promotion status at each square.
    const bool watch_zone = (sk == kind_bishop || sk == kind_rook) && !in_promotion_zone(side, s);
    bool promo = false;
    int promo_sq = 0;
    int t = b + d;
    for (; is_empty(t); t += d) {
        if (watch_zone && in_promotion_zone(side, t) && opp(t) == 0) {
            promo = true;
            promo_sq = t;
        }
    }
    int tk = 0;
    if (!is_board_square(t)) {
        if (!promo) return;
        t = promo_sq;
    } else {
        if (!is_enemy(t)) return;
        tk = kind_at(t);
    }

    plan_discover_check_move(s, d, b, t, code_b, tk);
    // A slider gains nothing by uncovering its own kind, nor a rook a dragon.
    if (tk == sk || (is_major(sk) && (tk & 7) == (sk & 7))) return;
    const int oc = own(t), ec = opp(t);
    const bool king_t = tk == kind_king;
    if (!king_t && ec == 0 && oc > 0) return;  // already simply capturable

    const bool lance_high = sk == kind_lance && tk > kind_lance;
    if (oc != ec && !king_t && !promo && !lance_high && value_of_kind(tk) <= value_of_kind(sk)) {
        // The blocker takes T's single guard, so the uncovered slider then wins T.
        // The guard is an enemy piece, so the blocker can move there exactly when it attacks
        // it; that is asked last, and the score only for a capture that is added.
        if (oc == 0 && ec == 1) {
            const int guard = opp_first(t);
            if (opp_first(guard) != t && !along(b, guard, d) && piece_attacks(b, guard)) {
                int score = value_of_kind(tk);
                if (promotion_status_at(s, t) != promo_never) score += gain_of_kind(sk);
                score = std::min(score, 40);
                add_both_promotions(b, guard, score, plan_reason::discover_capture, 0, 0);
            }
        }
    } else {
        sq_list moves;
        move_targets(b, side, moves);
        for (int i = 0; i < moves.count; ++i) {
            const int m = moves.square[i];
            if ((opp(m) > 0 && opp_first(m) == t) || along(b, m, d)) continue;
            if (king_t || ec == 0 || value_of_kind(tk) > value_of_kind(sk))
                plan_discover_both(b, m, code_b, t);
            int v = value_at(m);
            if (promotion_status_at(b, m) > promo_never) {
                v += gain_of_kind(bk);
                if (bk == kind_pawn && king_distance(m, plan_context.enemy_king_sq) <= 2) v += 5;
            }
            if (promo) v += gain_of_kind(sk);
            if (v == 0) continue;
            int reason = plan_reason::discover_blocker_move, extra_value = 0;
            if (!king_t) {
                // A blocker that can be taken on M must be paid for by what the line wins.
                if (opp(m) > 0 && own(m) <= 1) {
                    if (value_of_kind(bk) > value_of_kind(tk) + v) continue;
                    v += value_of_kind(tk) - value_of_kind(bk);
                }
                if (!promo) {
                    reason = plan_reason::discover_capture;
                    extra_value = s;
                }
            }
            add_both_promotions(b, m, v, reason, t, extra_value);
        }
    }
    slider_xray(d, b, t);
}

void plan_discover_both(int b, int m, int code, int t) {
    const int p = promotion_status_at(b, m);
    if (p == promo_never) {
        plan_discover_move(b, m, code, 0, t);
        return;
    }
    plan_discover_move(b, m, code, p, t);
    const int k = kind_of(code);
    if (p == promo_may && (k == kind_knight || k == kind_silver))
        plan_discover_move(b, m, code, 0, t);
}

void plan_discover_move(int b, int m, int code, int promote, int t) {
    if (!is_board_square(b) || !is_board_square(m) || !is_board_square(t)) return;
    const int side = plan_context.side_colour;
    // T still guards M and the side cannot take back there: the blocker is simply lost.
    if (own(m) <= 1 && enemy_attacks_from(m, t)) return;
    const int first = opp_first(m);
    if (kind_at(t) != kind_king && (kind_at(t) & 7) <= kind_knight && is_major(kind_of(code)) &&
        is_board_square(first) &&
        cur_board[first] == make_piece(plan_context.enemy_colour, kind_pawn))
        return;

    const int placed = promote ? promote_code(code) : code;
    sq_list targets;
    {
        const board_byte_guard on_m(m, placed);
        move_targets(m, side, targets);
    }
    const int ek = plan_context.enemy_king_sq;
    int best = 0;
    for (int i = 0; i < targets.count; ++i) {
        const int x = targets.square[i];
        const int xk = kind_at(x) & 7;
        int g;
        if (xk == kind_pawn) {
            if (placed != make_piece(side, kind_pawn) ||
                promotion_status(m, x, placed) == promo_never)
                continue;
            g = gain_of_kind(kind_pawn) + value_of_kind(kind_pawn);
        } else if (xk >= kind_lance) {
            if (attack_map.free.first(x, plan_context.side_index) == b) continue;
            g = value_of_kind(xk);
            if ((xk == kind_silver || xk == kind_gold) && king_distance(x, ek) <= 1) g += 5;
            if (opp(x) > 0) g -= value_of_kind(kind_of(placed));
        } else {
            continue;
        }
        best = std::max(best, g);
    }
    if (best > 0)
        plan_add(b, promote ? promote_to(m) : m, std::min(best, value_at(t)),
                 plan_reason::discover_move, t, 0);
}

void plan_discover_check_move(int s, int d, int b, int t, int code, int tk) {
    if (kind_at(t) != kind_king) {
        if (opp(t) > 0) {
            plan_discover_defender_capture(s, d, b, t, code, tk);
            return;
        }
        if (own(t) > 0) return;
    }
    sq_list moves;
    piece_targets(b, moves);
    const int gain = promotion_status_at(s, t) != promo_never ? gain_of_kind(kind_at(s)) : 0;
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        if (along(b, m, d)) continue;
        const int to = promotion_status_at(b, m) != promo_never ? promote_to(m) : m;
        if (!move_gives_check(b, to)) continue;
        int v = value_at(m) + value_of_kind(tk);
        if (opp(b) == 0) v -= value_of_kind(kind_of(code));
        v += gain;
        if (v >= 0) plan_add(b, to, byte_score(v), plan_reason::discover_check_move, t, s);
    }
}

void plan_discover_defender_capture(int s, int d, int b, int t, int code, int tk) {
    (void)s;
    (void)code;
    (void)tk;
    if (opp(t) > 1 || own(t) > 0) return;
    const int guard = opp_first(t);
    if (!is_board_square(guard)) return;
    sq_list moves;
    piece_targets(b, moves);
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        if (!is_piece(cur_board[m]) || along(b, m, d)) continue;
        if (opp(m) != 1 || opp_first(m) != guard) continue;
        // The guard that takes back on M must be unable to guard T from there.
        if (piece_can_reach(cur_board[guard], m, t)) continue;
        const int to = promotion_status_at(b, m) != promo_never ? promote_to(m) : m;
        plan_add(b, to, value_at(m), plan_reason::discover_defender_capture, t, 0);
    }
}

void plan_bishop_skewer() {
    const int side = plan_context.side_colour;
    const int ek = enemy_king();
    // A line is aimed along only when its first piece is an unpromoted enemy rook or the enemy
    // king right beside the square. The rooks stand in their two slots, so a line that points
    // at neither rook nor at the king's square next door is passed by without its walk.
    const int enemy_rook = make_piece(plan_context.enemy_colour, kind_rook);
    int rooks[2] = {0, 0};
    int rook_count = 0;
    for (int rs = 37; rs <= 38; ++rs) {
        const int r = cur_piece_list[rs];
        if (code_at(r) == enemy_rook) rooks[rook_count++] = r;
    }
    for (int slot = 35; slot <= 36; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_own(s)) continue;
        sq_list targets;
        move_targets(s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int dsq = targets.square[i];
            // Onto a guarded square only when the king alone guards it and cannot take.
            if (opp(dsq) > 0 && !(ek && opp_first(dsq) == ek && own(dsq) >= 2)) continue;
            // The steps towards each rook (no_step off its lines, which no diagonal step is).
            const int rook_step_1 = rook_count > 0 ? step_between(dsq, rooks[0]) : no_step;
            const int rook_step_2 = rook_count > 1 ? step_between(dsq, rooks[1]) : no_step;
            for (int g : diagonal_steps) {
                if (cur_board[dsq] == empty_code && step_between(s, dsq) == g) continue;
                if (g != rook_step_1 && g != rook_step_2 &&
                    !(is_enemy(dsq + g) && kind_at(dsq + g) == kind_king))
                    continue;
                int x1 = first_piece_from(dsq, g);
                const int x1_code = code_at(x1);
                const bool rook = x1_code == make_piece(plan_context.enemy_colour, kind_rook);
                const bool king_beside = is_enemy(x1) && kind_at(x1) == kind_king && x1 == dsq + g;
                if (!rook && !king_beside) continue;
                const int z = first_piece_from(dsq, -g);
                for (;;) {
                    const int y = first_piece_from(x1, g);
                    const int ys = skewer_score(y);
                    if (ys >= 0) plan_add(s, dsq, ys, plan_reason::bishop_skewer, x1, y);
                    if (is_enemy(z)) {
                        const int zs = skewer_score(z);
                        if (zs >= 0) plan_add(s, dsq, zs, plan_reason::bishop_skewer, x1, z);
                        break;
                    }
                    // Nothing of the enemy's the other way: a further rook behind is aimed at
                    // in its turn.
                    if (code_at(y) != make_piece(plan_context.enemy_colour, kind_rook)) break;
                    x1 = y;
                }
            }
        }
    }
    plan_bishop_drop_skewer();
}

void plan_bishop_drop_skewer() {
    const int si = plan_context.side_index;
    if (hand_count(si, kind_bishop) == 0) return;
    const int ek = enemy_king();
    if (!ek) return;
    const int slot = hand_slot(si, kind_bishop);
    const int bishop = plan_context.side_colour | kind_bishop;
    // Behind an enemy rook or dragon, on its diagonal, with a piece beyond it.
    for (int rs = 37; rs <= 38; ++rs) {
        const int r = cur_piece_list[rs];
        if (!is_enemy(r) || !is_rook_kind(kind_at(r))) continue;
        for (int b : diagonal_steps) {
            const int p = first_piece_from(r, b);
            if (!drop_skewer_target(p, true, ek)) continue;
            for (int q = r - b; is_empty(q); q -= b) {
                const int ec = opp(q);
                if (ec > own(q)) break;
                if (ec > 0 && !is_major(kind_at(opp_first(q)))) break;
                int score = std::min(value_at(p), 20);
                if (promotion_status(q, p, bishop) != promo_never)
                    score += gain_of_kind(kind_bishop);
                plan_add(slot, q, score, plan_reason::bishop_skewer, r, p);
            }
        }
    }
    // A check beside the king that the king cannot take, with a piece behind the king.
    for (int a : diagonal_steps) {
        const int q = ek - a;
        if (!is_empty(q) || own(q) == 0 || opp(q) > 1) continue;
        const int p = first_piece_from(ek, a);
        if (!drop_skewer_target(p, false, ek)) continue;
        int score = value_at(p);
        if (promotion_status(q, p, bishop) != promo_never) score += gain_of_kind(kind_bishop);
        plan_add(slot, q, score, plan_reason::bishop_skewer, ek, p);
    }
}

void plan_rook_line_gold_drop() {
    const int si = plan_context.side_index;
    if (hand_count(si, kind_gold) == 0 || !enemy_king()) return;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = cur_piece_list[slot];
        if (!is_own(r)) continue;
        for (int d : orthogonal_steps) rook_line_gold_drop(r, d);
    }
}

void rook_line_gold_drop(int r, int d) {
    const int si = plan_context.side_index;
    const int ek = enemy_king();
    if (!ek || hand_count(si, kind_gold) == 0 || !is_own(r)) return;
    const int p = first_piece_from(r, d);
    if (!is_enemy(p) || (kind_at(p) & 7) < kind_silver) return;
    if (opp(p) != 1 || opp_first(p) != ek) return;
    const int gold = plan_context.side_colour | kind_gold;
    const int king = plan_context.enemy_colour | kind_king;
    int score = value_at(p) - value_of_kind(kind_gold) + 3;
    if (promotion_status_at(r, p) > promo_never) score += gain_of_kind(kind_rook);
    if (score < 0) return;
    for (int i = 0; i < 8; ++i) {
        const int l = ek + king_scan_steps[i];
        if (!is_empty(l) || opp(l) != 1 || opp_first(l) != ek) continue;
        if (own(l) != 0) continue;
        // The gold must check, and the king that takes it must leave P unguarded.
        if (!piece_can_reach(gold, l, ek) || piece_can_reach(king, l, p)) continue;
        plan_add(hand_slot(si, kind_gold), l, score, plan_reason::rook_line_gold_drop, 0, 0);
    }
}

}  // namespace quendo
