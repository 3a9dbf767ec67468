// King-area and line plans: drops near the enemy king and the lines through it.
//
// Offsets are written as sente sees them (forward towards rank 1); for gote plan_view's
// off() turns an offset round, so the same text serves both sides. Every rule keyed on
// the enemy king returns at once when that king is not on the board, and every computed
// square is checked before the board or a map is read at it.
#include "plans/rules_king_area.h"

#include <algorithm>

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
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

using namespace plan_view;

bool own_rook_or_dragon_at(int s) {
    return own_piece(s, kind_rook) || own_piece(s, kind_dragon);
}

int value_of_kind(int kind) {
    return capture_value[kind & 0x0F];
}

// A drop of the kind when the side holds one.
void add_drop(int kind, int to, int score, int reason, int extra_square = 0, int extra_value = 0) {
    if (own_hand(kind) > 0) plan_add(own_slot(kind), to, score, reason, extra_square, extra_value);
}

// The board move, with the promotion bit when promoting is allowed there.
void add_move_promoting(int from, int to, int score, int reason, int extra_square = 0,
                        int extra_value = 0) {
    plan_add(from, promotion_status_at(from, to) != 0 ? promote_to(to) : to, score, reason,
             extra_square, extra_value);
}

// Every target of the piece on the square, promoting when allowed. The target list is copied
// first: plan_add's own tests may refill the shared scratch lists.
void add_all_targets(int from, int score, int reason) {
    sq_list targets;
    move_targets(from, side_colour(), targets);
    const sq_list copy = targets;
    for (int i = 0; i < copy.count; ++i) add_move_promoting(from, copy.square[i], score, reason);
}

// 1 when the side does not attack the square and it holds no enemy piece (a wall holds
// neither side's piece, so it counts as open).
int king_back_square_open(int x) {
    return own(x) == 0 && !is_enemy(x) ? 1 : 0;
}

// The highest value among the enemy pieces a piece of the kind (pawn to gold) of the side's
// colour, standing on x, would attack; a lance slides over empty squares. 0 when none.
int drop_attack_value(int kind, int x) {
    const int code = make_piece(side_colour(), kind);
    int best = 0;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        const int step = signed_step(code, i);
        int t = step_from(x, step);
        if (kind == kind_lance)
            while (is_empty(t)) t += step;
        if (is_enemy(t)) best = std::max(best, value_of_kind(kind_at(t)));
    }
    return best;
}

}  // namespace

void plan_king_near_drops() {
    const int ek = placed_enemy_king();
    if (!ek) return;
    const int rank = rank_of(ek);
    if (rank == 1 || rank == 9) return;
    if (own_hand(kind_gold) == 0 && own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0)
        return;
    int e = 0;
    for (int dir : {-11, -1, 9}) {
        const int s = ek + off(dir);
        if (is_enemy(s) && own(s) > 0 && own_rook_or_dragon_at(own_first(s)) && opp(s) <= 2) {
            e = s;
            break;
        }
    }
    if (!e) return;
    const auto open = [&](int t) { return is_empty(t) && own(t) != 0 && opp(t) < 3; };
    const struct {
        int offset;
        bool bishop;
    } drops[] = {{-9, true}, {1, false}, {11, true}};
    for (const auto& d : drops) {
        const int t = ek + off(d.offset);
        if (!open(t)) continue;
        add_drop(kind_silver, t, 30, plan_reason::king_near_drops, e);
        add_drop(kind_gold, t, 30, plan_reason::king_near_drops, e);
        if (d.bishop) add_drop(kind_bishop, t, 30, plan_reason::king_near_drops, e);
    }
}

void plan_vacate_king_front() {
    const int ek = placed_enemy_king();
    if (!ek || own_hand(kind_gold) == 0) return;
    const int a = ek + back();
    if (!is_own(a) || own(a) == 0 || opp(a) >= 2) return;
    for (int dir : {-1, -11, 9})
        if (king_back_square_open(ek + off(dir))) return;
    add_all_targets(a, 20, plan_reason::vacate_king_front);
}

void plan_doubled_rooks_king_drop() {
    const int ek = placed_enemy_king();
    if (!ek) return;
    // The two file sides of the king: the files are not turned round for gote, only the rank
    // of the drop square is (one step towards the side).
    for (int dir : {1, -1}) {
        const int near = ek + 10 * dir, far = ek + 20 * dir;
        if (!is_enemy(near) || !is_enemy(far) || own(far) <= 1) continue;
        const int f = own_first(far);
        if (!own_rook_or_dragon_at(f) || line_step_between(f, far) != -10 * dir) continue;
        const int g = own_first(f);
        if (!own_rook_or_dragon_at(g) || line_step_between(g, f) != -10 * dir) continue;
        const int t = far + back();
        if (!is_empty(t) || own(t) == 0) continue;
        for (int kind : {kind_lance, kind_silver, kind_gold})
            add_drop(kind, t, 30, plan_reason::doubled_rooks_king_drop, f, g);
    }
}

void plan_rook_beside_king(int q) {
    if (!is_enemy(q)) return;
    const int oc = own(q), ec = opp(q);
    if (ec == 0 || oc < 2 || oc <= ec) return;
    bool rook = false;
    for (int i = 0; i < oc; ++i)
        if (own_rook_or_dragon_at(own_attacker(q, i))) rook = true;
    if (!rook) return;
    for (int i = 0; i < oc; ++i) {
        const int a = own_attacker(q, i);
        if (i > 0 && own_rook_or_dragon_at(a)) continue;
        add_move_promoting(a, q, 50, plan_reason::rook_beside_king);
    }
}

void plan_rook_beside_king_hub() {
    const int ek = placed_enemy_king();
    if (!ek) return;
    // Sente looks at the square two files up first, gote (turned round) two files down.
    const int seen = side_colour() ? ek : 110 - ek;
    if (seen < 80) plan_rook_beside_king(ek + off(20));
    if (seen > 30) plan_rook_beside_king(ek - off(20));
}

void plan_gold_drop_king_back() {
    const int ek = placed_enemy_king();
    if (!ek || own_hand(kind_gold) == 0) return;
    const int a = ek + back();
    if (!is_empty(a) || own(a) == 0 || opp(a) >= 2) return;
    // One plan per flanking piece: with both flanks the same drop is proposed twice.
    for (int dir : {-10, 10}) {
        const int x = a + off(dir);
        if (is_enemy(x) && opp(x) <= own(x) + 1)
            add_drop(kind_gold, a, value_of_kind(kind_at(x)) + 10,
                     plan_reason::gold_drop_king_back);
    }
}

void plan_rook_check_skewer() {
    const int ek = placed_enemy_king();
    if (!ek) return;
    for (int dir : {-10, -1, 10, 1}) {
        const int k = off(dir);
        const int t = ek + k;
        if (!is_empty(t) || opp(t) >= 2 || own(t) == 0) continue;
        int o = ek - k;
        while (is_empty(o)) o -= k;
        if (!is_enemy(o) || opp(o) != 0) continue;
        const int score = value_of_kind(kind_at(o));
        add_drop(kind_rook, t, score, plan_reason::rook_check_skewer);
        const int oc = own(t);
        if (oc < 2) continue;
        for (int i = 0; i < oc; ++i) {
            const int a = own_attacker(t, i);
            if (own_rook_or_dragon_at(a)) {
                add_move_promoting(a, t, score, plan_reason::rook_check_skewer);
                break;
            }
        }
    }
}

void plan_pawn_drop_king_back() {
    const int ek = placed_enemy_king();
    if (!ek || own_hand(kind_pawn) == 0) return;
    const int pawn = own_slot(kind_pawn);
    const int c = ek + back();
    const int row[] = {c + off(-10), c, c + off(10)};
    // A pawn under an enemy piece in front of the king.
    for (int x : row) {
        if (!is_enemy(x) || kind_at(x) == kind_pawn) continue;
        const int y = x + back();
        if (!is_empty(y) || own(y) == 0 || opp(y) > own(y)) continue;
        if (has_pawn_in_file(y, side_colour())) continue;
        plan_add(pawn, y, 10, plan_reason::pawn_drop_king_back, 0, 0);
    }
    // A pawn on an empty square in front of the king; the first unsuitable one ends the pass.
    for (int x : row) {
        if (!is_empty(x)) continue;
        if (own(x) == 0 || own(x) < opp(x) || has_pawn_in_file(x, side_colour())) return;
        if (is_pawn_drop_mate(pawn, x)) continue;
        plan_add(pawn, x, 10, plan_reason::pawn_drop_king_back, 0, 0);
    }
}

void plan_edge_king_pawn_push() {
    const int ek = placed_enemy_king();
    if (!ek || search_depth > 4) return;
    const int file = file_of(ek);
    if (file != 1 && file != 9) return;
    int p = 0;
    for (int r = 1; r <= 9 && !p; ++r) {
        const int s = make_square(file, side_colour() ? r : 10 - r);
        if (own_piece(s, kind_pawn)) p = s;
    }
    if (!p || view_rank(p) < view_rank(ek)) return;
    const int a = own_first(p);
    if (!own_piece(a, kind_lance) && !own_rook_or_dragon_at(a)) return;
    const int f = p + fwd();
    if (!is_empty(f) && !is_enemy(f)) return;
    const int beyond = f + fwd();
    const bool beyond_occupied = !(is_board_square(beyond) && cur_board[beyond] == empty_code);
    if (best_gain >= 30 && !beyond_occupied) return;
    if (opp(f) >= own(f)) return;
    if (view_rank(ek) <= 2 && view_rank(p) >= 7) return;
    plan_add(p, f, 10, plan_reason::edge_king_pawn_push, 0, 0);
}

void plan_rook_bishop_line_pawn() {
    const int ek = placed_enemy_king();
    if (!ek || cur_ply > 1 || own_hand(kind_bishop) == 0 || own_hand(kind_pawn) == 0) return;
    int rook = 0;
    for (int slot : {37, 38}) {
        const int s = piece_list[cur_ply][slot];
        if (enemy_piece(s, kind_rook)) {
            rook = s;
            break;
        }
    }
    if (!rook) return;
    // Worked in sente's view: gote's squares are turned round first and back at the end.
    const auto view = [&](int s) { return side_colour() ? s : 110 - s; };
    const int k = view(ek), r = view(rook);
    const int kf = file_of(k), kr = rank_of(k), rf = file_of(r), rr = rank_of(r);
    if ((kf + kr + rf + rr) % 2 != 0) return;
    if (kr - kf == rr - rf || kr + kf == rr + rf) return;
    // The crossing of the king's rank - file diagonal and the rook's rank + file diagonal.
    const int diff = kr - kf, sum = rr + rf;
    const int x_rank = (diff + sum) / 2, x_file = (sum - diff) / 2;
    if (x_rank < 1 || x_rank > 9 || x_file < 1 || x_file > 9) return;
    const int x = make_square(x_file, x_rank);
    if (!is_empty(view(x)) || opp(view(x)) != 0) return;
    const int d1 = kf < rf ? 11 : -9, d2 = kf < rf ? 9 : -11;
    const int y = k + d1;
    // Sente lets an empty y through; gote needs an enemy piece there.
    if (!is_enemy(view(y)) && !(side_colour() && is_empty(view(y)))) return;
    if (!enemy_piece(view(y + 1), kind_pawn)) return;
    const int z = y + 2;
    if (!is_empty(view(z)) || opp(view(z)) > 1) return;
    if (!own_piece(view(z + 1), kind_pawn)) return;
    // Strictly between two squares along a step: empty, and the walk must arrive.
    const auto clear = [&](int from, int to, int step) {
        for (int s = from + step; s != to; s += step)
            if (!is_empty(view(s))) return false;
        return true;
    };
    if (!clear(y, x, d1) || !clear(x, r, d2)) return;
    plan_add(view(z + 1), view(z), 5, plan_reason::rook_bishop_line_pawn, 0, 0);
}

void plan_gold_silver_drop_pawn() {
    if (own_hand(kind_gold) == 0 && own_hand(kind_silver) == 0) return;
    for (int f = 2; f <= 8; ++f) {
        const int i = side_colour() ? make_square(f, 3) : 110 - make_square(f, 3);
        if (!is_empty(i) || opp(i) > own(i)) continue;
        if (!own_piece(i + back(), kind_pawn)) continue;
        const int g = i + fwd();
        if (!enemy_piece(g, kind_gold) && !enemy_piece(g, kind_silver)) continue;
        if (!enemy_piece(g - 10, kind_rook) && !enemy_piece(g + 10, kind_rook)) continue;
        add_drop(kind_gold, i, 20, plan_reason::gold_silver_drop_pawn);
        add_drop(kind_silver, i, 20, plan_reason::gold_silver_drop_pawn);
    }
}

void plan_pinned_pawn_push() {
    if (!placed_enemy_king() || own_hand(kind_pawn) == 0) return;
    const pin_list_t& pins = pin_list[plan_context.enemy_index];
    for (int i = 0; i < pins.count; ++i) {
        const pin_entry& e = pins.entry[i];
        if (kind_at(e.square) == kind_pawn) continue;
        const int pk = kind_at(e.pinner);
        if (pk != kind_bishop && pk != kind_horse) continue;
        const int q = e.square + back();
        if (!enemy_piece(q, kind_pawn) || opp(q) > own(q)) return;
        const int r = q + back();
        if (!is_empty(r) || !own_piece(r + back(), kind_pawn)) return;
        plan_add(r + back(), r, value_of_kind(kind_at(e.square)), plan_reason::pinned_pawn_push,
                 e.square, 0);
        return;
    }
}

void plan_pawn_lance_file_break() {
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = piece_list[cur_ply][slot];
        if (!own_piece(p, kind_pawn)) continue;
        if (view_rank(p) != 4 && view_rank(p) != 3) continue;
        const int f = p + fwd();
        if (!is_empty(f) || own(f) != opp(f)) continue;
        int b = p + back();
        while (is_empty(b)) b += back();
        if (!is_own(b)) continue;
        const int bk = kind_at(b);
        if (bk == kind_lance || bk == kind_rook || bk == kind_dragon) continue;
        int r = b + back();
        while (is_empty(r)) r += back();
        if (!own_piece(r, kind_lance) && !own_rook_or_dragon_at(r)) continue;
        // The piece between moves off the file and opens the slider's line behind the pawn.
        sq_list targets;
        move_targets(b, side_colour(), targets);
        const sq_list copy = targets;
        for (int i = 0; i < copy.count; ++i) {
            const int t = copy.square[i];
            if (file_of(t) == file_of(b)) continue;
            const int status = promotion_status_at(b, t);
            if (status == 0) {
                plan_add(b, t, 30, plan_reason::pawn_lance_file_break, f, r);
            } else {
                plan_add(b, promote_to(t), 30, plan_reason::pawn_lance_file_break, f, r);
                if (status == 1 && !target::is_major_kind(bk))
                    plan_add(b, t, 30, plan_reason::pawn_lance_file_break, f, r);
            }
        }
    }
}

void plan_lance_drop_behind_piece() {
    if (own_hand(kind_lance) == 0) return;
    for (int file = 1; file <= 9; ++file) {
        for (int rank : {2, 3}) {
            const int q = make_square(file, side_colour() ? rank : 10 - rank);
            if (!enemy_piece(q, kind_pawn)) continue;
            if (game_stage > 1 && target::distance(q, placed_enemy_king()) > 2) continue;
            const int oq = own(q), eq = opp(q);
            if (eq > oq + 1) continue;
            int c = q + back();
            while (is_empty(c)) c += back();
            if (!is_enemy(c) || kind_at(c) == kind_lance) continue;
            if (oq < eq) {
                const int a = own_first(c);
                if (file_of(a) != file || !(own_piece(a, kind_lance) || own_piece(a, kind_rook)))
                    continue;
            }
            int d = c + back();
            if (!is_empty(d)) continue;
            // The lowest empty square under c before an occupied or enemy-covered one.
            while (is_empty(d + back()) && opp(d + back()) == 0) d += back();
            add_drop(kind_lance, d, promo_gain[kind_lance] + value_of_kind(kind_pawn),
                     plan_reason::lance_drop_behind_piece, c, q);
            break;
        }
    }
}

void plan_pawn_promote_push() {
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = piece_list[cur_ply][slot];
        if (!is_own(p) || view_rank(p) > 3) continue;
        const int oc = own(p);
        if (oc == 0) continue;
        const bool pawn = own_piece(p, kind_pawn);
        if (opp(p) != 0 &&
            !(pawn && enemy_piece(attack_map.free.first(p, plan_context.enemy_index), kind_pawn)))
            continue;
        // The first bishop or rook among the defenders (full map): one standing in the enemy
        // camp already does its work; one further back gains by the promotion ahead.
        int slider = 0;
        for (int i = 0; i < oc && !slider; ++i) {
            const int a = attack_map.full.attacker(p, plan_context.side_index, i);
            if (own_piece(a, kind_bishop) || own_piece(a, kind_rook)) slider = a;
        }
        if (slider && view_rank(slider) <= 3) continue;
        const int gain = slider ? promo_gain[kind_at(slider)] : 0;
        sq_list targets;
        move_targets(p, side_colour(), targets);
        const sq_list copy = targets;
        for (int i = 0; i < copy.count; ++i) {
            const int u = copy.square[i];
            const int to = promotion_status_at(p, u) != 0 ? promote_to(u) : u;
            if (!is_empty(u)) {
                plan_add(p, to, gain + value_of_kind(kind_at(u)), plan_reason::pawn_promote_push, 0,
                         0);
                continue;
            }
            const int ef = attack_map.free.first(u, plan_context.enemy_index);
            if (oc == 1 && own(u) == 1 && opp(u) > 0 && piece_can_reach(cur_board[ef], u, p))
                continue;
            if (estimate_move_value(p, to, side_colour()) > 0)
                plan_add(p, to, gain, plan_reason::pawn_promote_push, 0, 0);
        }
    }
}

void plan_diagonal_approach(int x, int d) {
    const int a = x + d;
    if (!is_empty(a)) return;
    const int oa = own(a), ea = opp(a);
    if (!(ea < 2 || oa != 0)) return;
    if (!(own_piece(a + back(), kind_pawn) || ea <= oa + 1)) return;
    const bool enemy_pawn_in_hand = hand_count(plan_context.enemy_index, kind_pawn) > 0;
    int b = a + d;
    for (; is_empty(b); b += d) {
        const int ob = own(b), eb = opp(b);
        if (eb > 1 && ob == 0) return;
        if (!own_piece(b + back(), kind_pawn)) {
            if (ob + 1 < eb) return;
            if (ob < eb && enemy_pawn_in_hand && !has_pawn_in_file(b, enemy_colour())) return;
        }
        if (eb == 0) add_drop(kind_bishop, b, 10, plan_reason::diagonal_approach);
    }
    if (is_own(b)) {
        // A piece of the side in front of its own bishop on the line steps out of the way.
        int w = b + d;
        while (is_empty(w)) w += d;
        if (own_piece(w, kind_bishop)) add_all_targets(b, 10, plan_reason::diagonal_approach);
    } else if (is_enemy(b) && opp(b) == 0) {
        const int oc = own(b);
        for (int i = 0; i < oc; ++i) {
            const int attacker = own_attacker(b, i);
            if (own_piece(attacker, kind_bishop) || own_piece(attacker, kind_horse))
                add_move_promoting(attacker, b, 10, plan_reason::diagonal_approach);
        }
    }
}

void plan_diagonal_approach_hub() {
    for (int slot = 37; slot <= 40; ++slot) {
        const int x = piece_list[cur_ply][slot];
        const bool rook = enemy_piece(x, kind_rook) && view_rank(x) <= 4;
        if (!rook && !enemy_piece(x, kind_king)) continue;
        // The two diagonals towards the side.
        plan_diagonal_approach(x, off(11));
        plan_diagonal_approach(x, off(-9));
    }
}

void plan_bishop_drop_fork() {
    if (own_hand(kind_bishop) == 0) return;
    int bs = 0;
    for (int slot : {35, 36}) {
        const int s = piece_list[cur_ply][slot];
        if (own_piece(s, kind_bishop) || own_piece(s, kind_horse)) {
            bs = s;
            break;
        }
    }
    if (!bs) return;
    const int bishop_value = value_of_kind(kind_at(bs));
    sq_list targets;
    move_targets(bs, side_colour(), targets);
    const sq_list copy = targets;
    for (int ti = 0; ti < copy.count; ++ti) {
        const int u = copy.square[ti];
        if (!is_enemy(u) || opp(u) != own(u)) continue;
        const int d = line_step_between(bs, u);
        if (d != 9 && d != -9 && d != 11 && d != -11) continue;
        const int p = (d == 9 || d == -9) ? 11 : 9;
        const int defender_value =
            value_of_kind(kind_at(attack_map.free.first(u, plan_context.enemy_index)));
        const int u_value = value_of_kind(kind_at(u));
        // The drop squares: between the bishop and u, then the empty squares behind it.
        int xs[16], n = 0;
        for (int x = bs + d; x != u && n < 16; x += d) xs[n++] = x;
        for (int x = bs - d; is_empty(x) && n < 16; x -= d) xs[n++] = x;
        for (int xi = 0; xi < n; ++xi) {
            const int x = xs[xi];
            const int ex = opp(x);
            if (ex > own(x)) continue;
            if (ex != 0 &&
                !target::is_major_kind(
                    kind_at(attack_map.free.first(x, plan_context.enemy_index))) &&
                kind_at(attack_map.free.first(x, plan_context.enemy_index)) != kind_king)
                continue;
            // The second target on the other diagonal through x, each way.
            for (int step : {p, -p}) {
                int y = x + step;
                while (is_empty(y)) y += step;
                if (!is_enemy(y) || kind_at(y) == kind_pawn) continue;
                const int y_value = value_of_kind(kind_at(y));
                int score;
                if (opp(y) == 0) {
                    score = std::min(y_value, defender_value - bishop_value + u_value);
                    if (in_promotion_zone(side_colour(), x) || in_promotion_zone(side_colour(), u))
                        score += promo_gain[kind_bishop];
                } else if (enemy_piece(y, kind_rook) || enemy_piece(y, kind_dragon)) {
                    score = y_value - bishop_value;
                } else {
                    continue;
                }
                add_drop(kind_bishop, x, score, plan_reason::bishop_drop_fork, u, y);
            }
        }
    }
}

void plan_pinned_piece_attack() {
    const pin_list_t pins = pin_list[plan_context.side_index];
    const int king = plan_context.own_king_sq;
    for (int pi = 0; pi < pins.count; ++pi) {
        const int n = pins.entry[pi].square, s = pins.entry[pi].step;
        const bool pawn = own_piece(n, kind_pawn);
        sq_list targets;
        move_targets(n, side_colour(), targets);
        const sq_list copy = targets;
        int c = 0;
        for (int i = 0; i < copy.count && !c; ++i) {
            const int t = copy.square[i];
            const int dir = line_step_between(n, t);
            if (!is_enemy(t) || dir == s || dir == -s) continue;
            if (!pawn && (own(t) != 0 || opp(t) != 0)) continue;
            c = t;
        }
        if (!c) continue;
        const int score = value_of_kind(kind_at(c));
        // Drops on the pin line that hit something, the line held by the side's pieces.
        for (int step : {s, -s}) {
            for (int x = n + step; is_empty(x); x += step) {
                if (own(x) == 0) continue;
                for (int kind : {kind_pawn, kind_lance, kind_knight, kind_silver, kind_gold}) {
                    if (own_hand(kind) == 0 ||
                        !can_place_piece(make_piece(side_colour(), kind), x, side_colour()))
                        continue;
                    if (kind == kind_pawn && is_pawn_drop_mate(own_slot(kind), x)) continue;
                    if (drop_attack_value(kind, x) > 0)
                        add_drop(kind, x, score, plan_reason::pinned_piece_attack, c);
                }
            }
        }
        // The king steps off the line onto a square the enemy does not attack.
        if (!is_board_square(king)) continue;
        sq_list king_targets;
        move_targets(king, side_colour(), king_targets);
        const sq_list kings = king_targets;
        for (int i = 0; i < kings.count; ++i) {
            const int k = kings.square[i];
            const int dir = line_step_between(king, k);
            if (dir == s || dir == -s) continue;
            if (attack_map.full.count(k, plan_context.enemy_index) != 0) continue;
            plan_add(king, k, score, plan_reason::pinned_piece_attack, c, 0);
        }
    }
}

}  // namespace quendo
