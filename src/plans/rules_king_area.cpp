// King-area and line plans: drops near the enemy king and the lines through it.
//
// Offsets are written as sente sees them (forward towards rank 1); for gote the view's
// oriented() turns an offset round, so the same text serves both sides. Every rule keyed on
// the enemy king returns at once when that king is not on the board, and every computed
// square is checked before the board or a map is read at it.
#include "plans/rules_king_area.h"

#include <algorithm>

#include "plans/plan_list.h"
#include "plans/plan_registry.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {
namespace {

// The examined side as the rules read it: own is plan_context's side, enemy the other. The
// readers are plan_view's under the names these rules were written with.
struct area_view {
    int side = plan_context.side_colour;
    int enemy = plan_context.enemy_colour;
    int si = plan_context.side_index;
    int ei = plan_context.enemy_index;
    int fwd = plan_context.forward_step;
    int back = plan_context.backward_step;
    // 0 when the enemy king is not on the board.
    int enemy_king = plan_view::placed_enemy_king();

    static int own_count(int s) { return plan_view::own(s); }
    static int enemy_count(int s) { return plan_view::opp(s); }
    static int own_attacker(int s, int i) { return plan_view::own_attacker(s, i); }
    static int own_first(int s) { return plan_view::own_first(s); }
    static bool own_at(int s) { return plan_view::is_own(s); }
    static bool enemy_at(int s) { return plan_view::is_enemy(s); }
    static bool empty_at(int s) { return plan_view::is_empty(s); }
    static bool own_code_at(int s, int kind) { return plan_view::own_piece(s, kind); }
    static bool enemy_code_at(int s, int kind) { return plan_view::enemy_piece(s, kind); }
    static bool own_rook_or_dragon_at(int s) {
        return own_code_at(s, kind_rook) || own_code_at(s, kind_dragon);
    }
    static int kind_at(int s) { return plan_view::kind_at(s); }
    // An offset written for sente, turned round for gote.
    static int oriented(int offset) { return plan_view::off(offset); }
    static int held(int kind) { return plan_view::own_hand(kind); }
    static int slot(int kind) { return plan_view::own_slot(kind); }
    // The rank as sente would see it (1 at the enemy's back rank).
    static int rank_seen(int s) { return plan_view::view_rank(s); }
};

int value_of_kind(int kind) {
    return capture_value[kind & 0x0F];
}

// A drop of the kind when the side holds one.
void add_drop(const area_view& v, int kind, int to, int score, int reason, int extra_square = 0,
              int extra_value = 0) {
    if (v.held(kind) > 0) plan_add(v.slot(kind), to, score, reason, extra_square, extra_value);
}

// The board move, with the promotion bit when promoting is allowed there.
void add_move_promoting(int from, int to, int score, int reason, int extra_square = 0,
                        int extra_value = 0) {
    plan_add(from, promotion_status_at(from, to) != 0 ? to | 0x80 : to, score, reason, extra_square,
             extra_value);
}

// Every target of the piece on the square, promoting when allowed. The target list is copied
// first: plan_add's own tests may refill the shared scratch lists.
void add_all_targets(const area_view& v, int from, int score, int reason) {
    sq_list targets;
    move_targets(from, v.side, targets);
    const sq_list copy = targets;
    for (int i = 0; i < copy.count; ++i) add_move_promoting(from, copy.square[i], score, reason);
}

// 1 when the side does not attack the square and it holds no enemy piece (a wall holds
// neither side's piece, so it counts as open).
int king_back_square_open(const area_view& v, int x) {
    return v.own_count(x) == 0 && !v.enemy_at(x) ? 1 : 0;
}

// The highest value among the enemy pieces a piece of the kind (pawn to gold) of the side's
// colour, standing on x, would attack; a lance slides over empty squares. 0 when none.
int drop_attack_value(const area_view& v, int kind, int x) {
    const int code = make_piece(v.side, kind);
    int best = 0;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        const int step = signed_step(code, i);
        int t = step_from(x, step);
        if (kind == kind_lance)
            while (v.empty_at(t)) t += step;
        if (v.enemy_at(t)) best = std::max(best, value_of_kind(v.kind_at(t)));
    }
    return best;
}

}  // namespace

void plan_king_near_drops() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek) return;
    const int rank = rank_of(ek);
    if (rank == 1 || rank == 9) return;
    if (v.held(kind_gold) == 0 && v.held(kind_silver) == 0 && v.held(kind_bishop) == 0) return;
    int e = 0;
    for (int off : {-11, -1, 9}) {
        const int s = ek + v.oriented(off);
        if (v.enemy_at(s) && v.own_count(s) > 0 && v.own_rook_or_dragon_at(v.own_first(s)) &&
            v.enemy_count(s) <= 2) {
            e = s;
            break;
        }
    }
    if (!e) return;
    const auto open = [&](int t) {
        return v.empty_at(t) && v.own_count(t) != 0 && v.enemy_count(t) < 3;
    };
    const struct {
        int offset;
        bool bishop;
    } drops[] = {{-9, true}, {1, false}, {11, true}};
    for (const auto& d : drops) {
        const int t = ek + v.oriented(d.offset);
        if (!open(t)) continue;
        add_drop(v, kind_silver, t, 30, 169, e);
        add_drop(v, kind_gold, t, 30, 169, e);
        if (d.bishop) add_drop(v, kind_bishop, t, 30, 169, e);
    }
}

void plan_vacate_king_front() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek || v.held(kind_gold) == 0) return;
    const int a = ek + v.back;
    if (!v.own_at(a) || v.own_count(a) == 0 || v.enemy_count(a) >= 2) return;
    for (int off : {-1, -11, 9})
        if (king_back_square_open(v, ek + v.oriented(off))) return;
    add_all_targets(v, a, 20, 125);
}

void plan_doubled_rooks_king_drop() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek) return;
    // The two file sides of the king: the files are not turned round for gote, only the rank
    // of the drop square is (one step towards the side).
    for (int dir : {1, -1}) {
        const int near = ek + 10 * dir, far = ek + 20 * dir;
        if (!v.enemy_at(near) || !v.enemy_at(far) || v.own_count(far) <= 1) continue;
        const int f = v.own_first(far);
        if (!v.own_rook_or_dragon_at(f) || line_step_between(f, far) != -10 * dir) continue;
        const int g = v.own_first(f);
        if (!v.own_rook_or_dragon_at(g) || line_step_between(g, f) != -10 * dir) continue;
        const int t = far + v.back;
        if (!v.empty_at(t) || v.own_count(t) == 0) continue;
        for (int kind : {kind_lance, kind_silver, kind_gold}) add_drop(v, kind, t, 30, 124, f, g);
    }
}

void plan_rook_beside_king(int q) {
    const area_view v;
    if (!v.enemy_at(q)) return;
    const int oc = v.own_count(q), ec = v.enemy_count(q);
    if (ec == 0 || oc < 2 || oc <= ec) return;
    bool rook = false;
    for (int i = 0; i < oc; ++i)
        if (v.own_rook_or_dragon_at(v.own_attacker(q, i))) rook = true;
    if (!rook) return;
    for (int i = 0; i < oc; ++i) {
        const int a = v.own_attacker(q, i);
        if (i > 0 && v.own_rook_or_dragon_at(a)) continue;
        add_move_promoting(a, q, 50, 98);
    }
}

void plan_rook_beside_king_hub() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek) return;
    // Sente looks at the square two files up first, gote (turned round) two files down.
    const int seen = v.side ? ek : 110 - ek;
    if (seen < 80) plan_rook_beside_king(ek + v.oriented(20));
    if (seen > 30) plan_rook_beside_king(ek - v.oriented(20));
}

void plan_gold_drop_king_back() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek || v.held(kind_gold) == 0) return;
    const int a = ek + v.back;
    if (!v.empty_at(a) || v.own_count(a) == 0 || v.enemy_count(a) >= 2) return;
    // One plan per flanking piece: with both flanks the same drop is proposed twice.
    for (int off : {-10, 10}) {
        const int x = a + v.oriented(off);
        if (v.enemy_at(x) && v.enemy_count(x) <= v.own_count(x) + 1)
            add_drop(v, kind_gold, a, value_of_kind(v.kind_at(x)) + 10, 93);
    }
}

void plan_rook_check_skewer() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek) return;
    for (int off : {-10, -1, 10, 1}) {
        const int k = v.oriented(off);
        const int t = ek + k;
        if (!v.empty_at(t) || v.enemy_count(t) >= 2 || v.own_count(t) == 0) continue;
        int o = ek - k;
        while (v.empty_at(o)) o -= k;
        if (!v.enemy_at(o) || v.enemy_count(o) != 0) continue;
        const int score = value_of_kind(v.kind_at(o));
        add_drop(v, kind_rook, t, score, 91);
        const int oc = v.own_count(t);
        if (oc < 2) continue;
        for (int i = 0; i < oc; ++i) {
            const int a = v.own_attacker(t, i);
            if (v.own_rook_or_dragon_at(a)) {
                add_move_promoting(a, t, score, 91);
                break;
            }
        }
    }
}

void plan_pawn_drop_king_back() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek || v.held(kind_pawn) == 0) return;
    const int pawn = v.slot(kind_pawn);
    const int c = ek + v.back;
    const int row[] = {c + v.oriented(-10), c, c + v.oriented(10)};
    // A pawn under an enemy piece in front of the king.
    for (int x : row) {
        if (!v.enemy_at(x) || v.kind_at(x) == kind_pawn) continue;
        const int y = x + v.back;
        if (!v.empty_at(y) || v.own_count(y) == 0 || v.enemy_count(y) > v.own_count(y)) continue;
        if (has_pawn_in_file(y, v.side)) continue;
        plan_add(pawn, y, 10, 82, 0, 0);
    }
    // A pawn on an empty square in front of the king; the first unsuitable one ends the pass.
    for (int x : row) {
        if (!v.empty_at(x)) continue;
        if (v.own_count(x) == 0 || v.own_count(x) < v.enemy_count(x) || has_pawn_in_file(x, v.side))
            return;
        if (is_pawn_drop_mate(pawn, x)) continue;
        plan_add(pawn, x, 10, 82, 0, 0);
    }
}

void plan_edge_king_pawn_push() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek || search_depth > 4) return;
    const int file = file_of(ek);
    if (file != 1 && file != 9) return;
    int p = 0;
    for (int r = 1; r <= 9 && !p; ++r) {
        const int s = make_square(file, v.side ? r : 10 - r);
        if (v.own_code_at(s, kind_pawn)) p = s;
    }
    if (!p || v.rank_seen(p) < v.rank_seen(ek)) return;
    const int a = v.own_first(p);
    if (!v.own_code_at(a, kind_lance) && !v.own_rook_or_dragon_at(a)) return;
    const int f = p + v.fwd;
    if (!v.empty_at(f) && !v.enemy_at(f)) return;
    const int beyond = f + v.fwd;
    const bool beyond_occupied = !(is_board_square(beyond) && cur_board[beyond] == empty_code);
    if (best_gain >= 30 && !beyond_occupied) return;
    if (v.enemy_count(f) >= v.own_count(f)) return;
    if (v.rank_seen(ek) <= 2 && v.rank_seen(p) >= 7) return;
    plan_add(p, f, 10, 67, 0, 0);
}

void plan_rook_bishop_line_pawn() {
    const area_view v;
    const int ek = v.enemy_king;
    if (!ek || cur_ply > 1 || v.held(kind_bishop) == 0 || v.held(kind_pawn) == 0) return;
    int rook = 0;
    for (int slot : {37, 38}) {
        const int s = piece_list[cur_ply][slot];
        if (v.enemy_code_at(s, kind_rook)) {
            rook = s;
            break;
        }
    }
    if (!rook) return;
    // Worked in sente's view: gote's squares are turned round first and back at the end.
    const auto view = [&](int s) { return v.side ? s : 110 - s; };
    const int k = view(ek), r = view(rook);
    const int kf = file_of(k), kr = rank_of(k), rf = file_of(r), rr = rank_of(r);
    if ((kf + kr + rf + rr) % 2 != 0) return;
    if (kr - kf == rr - rf || kr + kf == rr + rf) return;
    // The crossing of the king's rank - file diagonal and the rook's rank + file diagonal.
    const int diff = kr - kf, sum = rr + rf;
    const int x_rank = (diff + sum) / 2, x_file = (sum - diff) / 2;
    if (x_rank < 1 || x_rank > 9 || x_file < 1 || x_file > 9) return;
    const int x = make_square(x_file, x_rank);
    if (!v.empty_at(view(x)) || v.enemy_count(view(x)) != 0) return;
    const int d1 = kf < rf ? 11 : -9, d2 = kf < rf ? 9 : -11;
    const int y = k + d1;
    // Sente lets an empty y through; gote needs an enemy piece there.
    if (!v.enemy_at(view(y)) && !(v.side && v.empty_at(view(y)))) return;
    if (!v.enemy_code_at(view(y + 1), kind_pawn)) return;
    const int z = y + 2;
    if (!v.empty_at(view(z)) || v.enemy_count(view(z)) > 1) return;
    if (!v.own_code_at(view(z + 1), kind_pawn)) return;
    // Strictly between two squares along a step: empty, and the walk must arrive.
    const auto clear = [&](int from, int to, int step) {
        for (int s = from + step; s != to; s += step)
            if (!v.empty_at(view(s))) return false;
        return true;
    };
    if (!clear(y, x, d1) || !clear(x, r, d2)) return;
    plan_add(view(z + 1), view(z), 5, 65, 0, 0);
}

void plan_gold_silver_drop_pawn() {
    const area_view v;
    if (v.held(kind_gold) == 0 && v.held(kind_silver) == 0) return;
    for (int f = 2; f <= 8; ++f) {
        const int i = v.side ? make_square(f, 3) : 110 - make_square(f, 3);
        if (!v.empty_at(i) || v.enemy_count(i) > v.own_count(i)) continue;
        if (!v.own_code_at(i + v.back, kind_pawn)) continue;
        const int g = i + v.fwd;
        if (!v.enemy_code_at(g, kind_gold) && !v.enemy_code_at(g, kind_silver)) continue;
        if (!v.enemy_code_at(g - 10, kind_rook) && !v.enemy_code_at(g + 10, kind_rook)) continue;
        add_drop(v, kind_gold, i, 20, 193);
        add_drop(v, kind_silver, i, 20, 193);
    }
}

void plan_pinned_pawn_push() {
    const area_view v;
    if (!v.enemy_king || v.held(kind_pawn) == 0) return;
    const pin_list_t& pins = pin_list[v.ei];
    for (int i = 0; i < pins.count; ++i) {
        const pin_entry& e = pins.entry[i];
        if (v.kind_at(e.square) == kind_pawn) continue;
        const int pk = v.kind_at(e.pinner);
        if (pk != kind_bishop && pk != kind_horse) continue;
        const int q = e.square + v.back;
        if (!v.enemy_code_at(q, kind_pawn) || v.enemy_count(q) > v.own_count(q)) return;
        const int r = q + v.back;
        if (!v.empty_at(r) || !v.own_code_at(r + v.back, kind_pawn)) return;
        plan_add(r + v.back, r, value_of_kind(v.kind_at(e.square)), 117, e.square, 0);
        return;
    }
}

void plan_pawn_lance_file_break() {
    const area_view v;
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = piece_list[cur_ply][slot];
        if (!v.own_code_at(p, kind_pawn)) continue;
        if (v.rank_seen(p) != 4 && v.rank_seen(p) != 3) continue;
        const int f = p + v.fwd;
        if (!v.empty_at(f) || v.own_count(f) != v.enemy_count(f)) continue;
        int b = p + v.back;
        while (v.empty_at(b)) b += v.back;
        if (!v.own_at(b)) continue;
        const int bk = v.kind_at(b);
        if (bk == kind_lance || bk == kind_rook || bk == kind_dragon) continue;
        int r = b + v.back;
        while (v.empty_at(r)) r += v.back;
        if (!v.own_code_at(r, kind_lance) && !v.own_rook_or_dragon_at(r)) continue;
        // The piece between moves off the file and opens the slider's line behind the pawn.
        sq_list targets;
        move_targets(b, v.side, targets);
        const sq_list copy = targets;
        for (int i = 0; i < copy.count; ++i) {
            const int t = copy.square[i];
            if (file_of(t) == file_of(b)) continue;
            const int status = promotion_status_at(b, t);
            if (status == 0) {
                plan_add(b, t, 30, 144, f, r);
            } else {
                plan_add(b, t | 0x80, 30, 144, f, r);
                if (status == 1 && !target::is_major_kind(bk)) plan_add(b, t, 30, 144, f, r);
            }
        }
    }
}

void plan_lance_drop_behind_piece() {
    const area_view v;
    if (v.held(kind_lance) == 0) return;
    for (int file = 1; file <= 9; ++file) {
        for (int rank : {2, 3}) {
            const int q = make_square(file, v.side ? rank : 10 - rank);
            if (!v.enemy_code_at(q, kind_pawn)) continue;
            if (game_stage > 1 && target::distance(q, v.enemy_king) > 2) continue;
            const int oq = v.own_count(q), eq = v.enemy_count(q);
            if (eq > oq + 1) continue;
            int c = q + v.back;
            while (v.empty_at(c)) c += v.back;
            if (!v.enemy_at(c) || v.kind_at(c) == kind_lance) continue;
            if (oq < eq) {
                const int a = v.own_first(c);
                if (file_of(a) != file ||
                    !(v.own_code_at(a, kind_lance) || v.own_code_at(a, kind_rook)))
                    continue;
            }
            int d = c + v.back;
            if (!v.empty_at(d)) continue;
            // The lowest empty square under c before an occupied or enemy-covered one.
            while (v.empty_at(d + v.back) && v.enemy_count(d + v.back) == 0) d += v.back;
            add_drop(v, kind_lance, d, promo_gain[kind_lance] + value_of_kind(kind_pawn), 156, c,
                     q);
            break;
        }
    }
}

void plan_pawn_promote_push() {
    const area_view v;
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = piece_list[cur_ply][slot];
        if (!v.own_at(p) || v.rank_seen(p) > 3) continue;
        const int oc = v.own_count(p);
        if (oc == 0) continue;
        const bool pawn = v.own_code_at(p, kind_pawn);
        if (v.enemy_count(p) != 0 &&
            !(pawn && v.enemy_code_at(attack_map.free.first(p, v.ei), kind_pawn)))
            continue;
        // The first bishop or rook among the defenders (full map): one standing in the enemy
        // camp already does its work; one further back gains by the promotion ahead.
        int slider = 0;
        for (int i = 0; i < oc && !slider; ++i) {
            const int a = attack_map.full.attacker(p, v.si, i);
            if (v.own_code_at(a, kind_bishop) || v.own_code_at(a, kind_rook)) slider = a;
        }
        if (slider && v.rank_seen(slider) <= 3) continue;
        const int gain = slider ? promo_gain[v.kind_at(slider)] : 0;
        sq_list targets;
        move_targets(p, v.side, targets);
        const sq_list copy = targets;
        for (int i = 0; i < copy.count; ++i) {
            const int u = copy.square[i];
            const int to = promotion_status_at(p, u) != 0 ? u | 0x80 : u;
            if (!v.empty_at(u)) {
                plan_add(p, to, gain + value_of_kind(v.kind_at(u)), 135, 0, 0);
                continue;
            }
            const int ef = attack_map.free.first(u, v.ei);
            if (oc == 1 && v.own_count(u) == 1 && v.enemy_count(u) > 0 &&
                piece_can_reach(cur_board[ef], u, p))
                continue;
            if (estimate_move_value(p, to, v.side) > 0) plan_add(p, to, gain, 135, 0, 0);
        }
    }
}

void plan_diagonal_approach(int x, int d) {
    const area_view v;
    const int a = x + d;
    if (!v.empty_at(a)) return;
    const int oa = v.own_count(a), ea = v.enemy_count(a);
    if (!(ea < 2 || oa != 0)) return;
    if (!(v.own_code_at(a + v.back, kind_pawn) || ea <= oa + 1)) return;
    const bool enemy_pawn_in_hand = hand_count(v.ei, kind_pawn) > 0;
    int b = a + d;
    for (; v.empty_at(b); b += d) {
        const int ob = v.own_count(b), eb = v.enemy_count(b);
        if (eb > 1 && ob == 0) return;
        if (!v.own_code_at(b + v.back, kind_pawn)) {
            if (ob + 1 < eb) return;
            if (ob < eb && enemy_pawn_in_hand && !has_pawn_in_file(b, v.enemy)) return;
        }
        if (eb == 0) add_drop(v, kind_bishop, b, 10, 163);
    }
    if (v.own_at(b)) {
        // A piece of the side in front of its own bishop on the line steps out of the way.
        int w = b + d;
        while (v.empty_at(w)) w += d;
        if (v.own_code_at(w, kind_bishop)) add_all_targets(v, b, 10, 163);
    } else if (v.enemy_at(b) && v.enemy_count(b) == 0) {
        const int oc = v.own_count(b);
        for (int i = 0; i < oc; ++i) {
            const int attacker = v.own_attacker(b, i);
            if (v.own_code_at(attacker, kind_bishop) || v.own_code_at(attacker, kind_horse))
                add_move_promoting(attacker, b, 10, 163);
        }
    }
}

void plan_diagonal_approach_hub() {
    const area_view v;
    for (int slot = 37; slot <= 40; ++slot) {
        const int x = piece_list[cur_ply][slot];
        const bool rook = v.enemy_code_at(x, kind_rook) && v.rank_seen(x) <= 4;
        if (!rook && !v.enemy_code_at(x, kind_king)) continue;
        // The two diagonals towards the side.
        plan_diagonal_approach(x, v.oriented(11));
        plan_diagonal_approach(x, v.oriented(-9));
    }
}

void plan_bishop_drop_fork() {
    const area_view v;
    if (v.held(kind_bishop) == 0) return;
    int bs = 0;
    for (int slot : {35, 36}) {
        const int s = piece_list[cur_ply][slot];
        if (v.own_code_at(s, kind_bishop) || v.own_code_at(s, kind_horse)) {
            bs = s;
            break;
        }
    }
    if (!bs) return;
    const int bishop_value = value_of_kind(v.kind_at(bs));
    sq_list targets;
    move_targets(bs, v.side, targets);
    const sq_list copy = targets;
    for (int ti = 0; ti < copy.count; ++ti) {
        const int u = copy.square[ti];
        if (!v.enemy_at(u) || v.enemy_count(u) != v.own_count(u)) continue;
        const int d = line_step_between(bs, u);
        if (d != 9 && d != -9 && d != 11 && d != -11) continue;
        const int p = (d == 9 || d == -9) ? 11 : 9;
        const int defender_value = value_of_kind(v.kind_at(attack_map.free.first(u, v.ei)));
        const int u_value = value_of_kind(v.kind_at(u));
        // The drop squares: between the bishop and u, then the empty squares behind it.
        int xs[16], n = 0;
        for (int x = bs + d; x != u && n < 16; x += d) xs[n++] = x;
        for (int x = bs - d; v.empty_at(x) && n < 16; x -= d) xs[n++] = x;
        for (int xi = 0; xi < n; ++xi) {
            const int x = xs[xi];
            const int ex = v.enemy_count(x);
            if (ex > v.own_count(x)) continue;
            if (ex != 0 && !target::is_major_kind(v.kind_at(attack_map.free.first(x, v.ei))) &&
                v.kind_at(attack_map.free.first(x, v.ei)) != kind_king)
                continue;
            // The second target on the other diagonal through x, each way.
            for (int step : {p, -p}) {
                int y = x + step;
                while (v.empty_at(y)) y += step;
                if (!v.enemy_at(y) || v.kind_at(y) == kind_pawn) continue;
                const int y_value = value_of_kind(v.kind_at(y));
                int score;
                if (v.enemy_count(y) == 0) {
                    score = std::min(y_value, defender_value - bishop_value + u_value);
                    if (in_promotion_zone(v.side, x) || in_promotion_zone(v.side, u))
                        score += promo_gain[kind_bishop];
                } else if (v.enemy_code_at(y, kind_rook) || v.enemy_code_at(y, kind_dragon)) {
                    score = y_value - bishop_value;
                } else {
                    continue;
                }
                add_drop(v, kind_bishop, x, score, 142, u, y);
            }
        }
    }
}

void plan_pinned_piece_attack() {
    const area_view v;
    const pin_list_t pins = pin_list[v.si];
    const int king = plan_context.own_king_sq;
    for (int pi = 0; pi < pins.count; ++pi) {
        const int n = pins.entry[pi].square, s = pins.entry[pi].step;
        const bool pawn = v.own_code_at(n, kind_pawn);
        sq_list targets;
        move_targets(n, v.side, targets);
        const sq_list copy = targets;
        int c = 0;
        for (int i = 0; i < copy.count && !c; ++i) {
            const int t = copy.square[i];
            const int dir = line_step_between(n, t);
            if (!v.enemy_at(t) || dir == s || dir == -s) continue;
            if (!pawn && (v.own_count(t) != 0 || v.enemy_count(t) != 0)) continue;
            c = t;
        }
        if (!c) continue;
        const int score = value_of_kind(v.kind_at(c));
        // Drops on the pin line that hit something, the line held by the side's pieces.
        for (int step : {s, -s}) {
            for (int x = n + step; v.empty_at(x); x += step) {
                if (v.own_count(x) == 0) continue;
                for (int kind : {kind_pawn, kind_lance, kind_knight, kind_silver, kind_gold}) {
                    if (v.held(kind) == 0 || !can_place_piece(make_piece(v.side, kind), x, v.side))
                        continue;
                    if (kind == kind_pawn && is_pawn_drop_mate(v.slot(kind), x)) continue;
                    if (drop_attack_value(v, kind, x) > 0) add_drop(v, kind, x, score, 148, c);
                }
            }
        }
        // The king steps off the line onto a square the enemy does not attack.
        if (!is_board_square(king)) continue;
        sq_list king_targets;
        move_targets(king, v.side, king_targets);
        const sq_list kings = king_targets;
        for (int i = 0; i < kings.count; ++i) {
            const int k = kings.square[i];
            const int dir = line_step_between(king, k);
            if (dir == s || dir == -s) continue;
            if (attack_map.full.count(k, v.ei) != 0) continue;
            plan_add(king, k, score, 148, c, 0);
        }
    }
}

namespace {

const plan_built_rule king_area_rules[] = {
    {plan_order::full, 25, [](const plan_rule_call&) { plan_rook_beside_king_hub(); }},
    {plan_order::full, 32, [](const plan_rule_call&) { plan_pawn_drop_king_back(); }},
    {plan_order::full, 36, [](const plan_rule_call&) { plan_rook_check_skewer(); }},
    {plan_order::full, 37, [](const plan_rule_call&) { plan_gold_drop_king_back(); }},
    {plan_order::full, 44, [](const plan_rule_call&) { plan_gold_silver_drop_pawn(); }},
    {plan_order::full, 67, [](const plan_rule_call&) { plan_rook_bishop_line_pawn(); }},
    {plan_order::full, 68, [](const plan_rule_call&) { plan_edge_king_pawn_push(); }},
    {plan_order::full, 71, [](const plan_rule_call&) { plan_pinned_pawn_push(); }},
    {plan_order::full, 80, [](const plan_rule_call&) { plan_doubled_rooks_king_drop(); }},
    {plan_order::full, 81, [](const plan_rule_call&) { plan_vacate_king_front(); }},
    {plan_order::full, 90, [](const plan_rule_call&) { plan_pawn_promote_push(); }},
    {plan_order::full, 92, [](const plan_rule_call&) { plan_bishop_drop_fork(); }},
    {plan_order::full, 93, [](const plan_rule_call&) { plan_pawn_lance_file_break(); }},
    {plan_order::full, 96, [](const plan_rule_call&) { plan_pinned_piece_attack(); }},
    {plan_order::full, 99, [](const plan_rule_call&) { plan_lance_drop_behind_piece(); }},
    {plan_order::full, 101, [](const plan_rule_call&) { plan_diagonal_approach_hub(); }},
    {plan_order::full, 105, [](const plan_rule_call&) { plan_king_near_drops(); }},
    {plan_order::mid, 25, [](const plan_rule_call&) { plan_pawn_promote_push(); }},
    {plan_order::mid, 28, [](const plan_rule_call&) { plan_king_near_drops(); }},
};

}  // namespace

const plan_rule_set plan_rules_king_area = {king_area_rules,
                                            sizeof king_area_rules / sizeof king_area_rules[0]};

}  // namespace quendo
