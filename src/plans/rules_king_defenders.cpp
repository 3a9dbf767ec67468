// Plan rules for attacks on the enemy king's defenders. Offsets are written for sente (+1 one
// rank towards sente's camp, +10 one file higher); off(d) turns them round for gote.
#include "plans/rules_king_defenders.h"

#include "movegen/attack_moves.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

bool enemy_silver_or_bishop(int s) {
    return enemy_piece(s, kind_silver) || enemy_piece(s, kind_bishop);
}
// The rules so marked stay out of the deeper nodes.
bool depth_gate_open() {
    return search_depth <= rule_depth_limit() - 2;
}

// The capture by the side's first attacker of the enemy gold on g, when the enemy silver or
// bishop on guard (covered `guard_cover` times by the enemy, attacked by the side), the gold
// (covered once) and the empty square `open` beside them (covered once by the enemy and by the
// side) stand as the second-rank shape needs.
void rank2_gold_capture_on(int guard, int g, int open) {
    if (!enemy_silver_or_bishop(guard) || opp(guard) != 2 || own(guard) == 0) return;
    if (!enemy_piece(g, kind_gold) || opp(g) != 1 || own(g) == 0) return;
    if (!is_empty(open) || opp(open) != 1 || own(open) == 0) return;
    const int from = own_first(g);
    plan_add(from, promoting_when_allowed(from, g), 24, plan_reason::rank2_gold_capture, 0, 0);
}

// A silver (else bishop) drop on the empty square `drop` behind the enemy silver or bishop on
// guard, which the enemy covers once, with the square `open` two files aside held by the side
// alone.
void rank2_drop_behind(int guard, int drop, int open) {
    if (!enemy_silver_or_bishop(guard) || opp(guard) != 1 || own(guard) == 0) return;
    if (!is_empty(drop) || opp(drop) != 1) return;
    if (!is_empty(open) || opp(open) != 0 || own(open) == 0) return;
    const int kind = own_hand(kind_silver) > 0 ? kind_silver : kind_bishop;
    plan_add(own_slot(kind), drop, 10, plan_reason::rank2_drop_behind, 0, 0);
}

// The enemy king could step to a free square next to s and keep defending it.
bool king_keeps_guard(int e, int s) {
    for (int d : king_scan_steps) {
        const int n = e + d;
        if (!is_board_square(n) || is_enemy(n) || own(n) != 0) continue;
        if (distance_table[n][s] <= 1) return true;
    }
    return false;
}

bool gold_king_or_promoted(int code) {
    return is_piece(code) &&
           (kind_of(code) == kind_gold || kind_of(code) == kind_king || is_promoted(code));
}

}  // namespace

void plan_backrank_gold_capture() {
    const int e = enemy_king();
    if (!is_board_square(e) || !depth_gate_open() || view_rank(e) != 1) return;
    const int f = e + off(1);
    if (!enemy_piece(f, kind_gold) || opp(f) != 2 || own(f) != 2) return;
    const int from = own_first(f);
    // One capture for each enemy silver beside the king whose front square the side covers;
    // with silvers on both sides the same plan comes twice.
    if (enemy_piece(e + off(10), kind_silver) && own(e + off(11)) > 0)
        plan_add(from, promoting_when_allowed(from, f), 15, plan_reason::backrank_gold_capture, 0,
                 0);
    if (enemy_piece(e - off(10), kind_silver) && own(e - off(9)) > 0)
        plan_add(from, promoting_when_allowed(from, f), 15, plan_reason::backrank_gold_capture, 0,
                 0);
}

void plan_rank2_silver_behind() {
    const int e = enemy_king();
    if (!is_board_square(e) || !depth_gate_open() || view_rank(e) != 2) return;
    if (own_hand(kind_gold) == 0) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0) return;
    rank2_drop_behind(e - off(10), e - off(11), e - off(20));
    rank2_drop_behind(e + off(10), e + off(9), e + off(20));
}

void plan_rank2_gold_capture() {
    const int e = enemy_king();
    if (!is_board_square(e) || !depth_gate_open() || view_rank(e) != 2) return;
    rank2_gold_capture_on(e - off(10), e - off(11), e - off(20));
    rank2_gold_capture_on(e + off(10), e + off(9), e + off(20));
}

void plan_attack_king_only_guard() {
    const int e = enemy_king();
    if (!is_board_square(e)) return;
    const int side = plan_context.side_colour;
    const int silver_slot = slot_range[kind_silver].first;
    const int rook_slot = slot_range[kind_rook].last;
    for (int slot = silver_slot; slot <= rook_slot; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_enemy(s)) continue;
        if (own(s) != 1 || opp(s) != 1 || opp_first(s) != e) continue;
        if (king_keeps_guard(e, s)) continue;
        const int score = capture_value[code_at(s) & 0x0F];
        gen_attack_moves(e, side, 0);
        for (int i = 0; i < attack_move_list.count; ++i) {
            const attack_move_entry& m = attack_move_list.entry[i];
            const int t = target_of(m.to);
            if (opp(t) != 0 && opp_first(t) != e) continue;
            const bool drop = is_hand_slot(m.from);
            if (drop ? own(t) < opp(t) : opp(t) >= own(t)) continue;
            plan_add(m.from, m.to, score, plan_reason::attack_king_only_guard, e, 0);
        }
    }
}

void plan_gold_drop_king_diagonal() {
    const int e = enemy_king();
    if (!is_board_square(e) || own_hand(kind_gold) == 0 || view_rank(e) != 1) return;
    if (file_of(e) < 3 || file_of(e) > 7) return;
    const int a = e + off(21), b = e - off(19);
    if (opp(a) != 0 || opp(b) != 0) return;
    int target = 0;
    if (sente_side()) {
        // Any own piece on the other diagonal square will do.
        if (is_own(a) && is_empty(b)) target = b;
    } else if (is_own(a) && gold_king_or_promoted(code_at(a)) && is_empty(b)) {
        target = b;
    } else if (is_empty(a) && is_own(b) && gold_king_or_promoted(code_at(b))) {
        target = a;
    }
    if (target == 0) return;
    if (own_hand(kind_gold) >= 2) {
        plan_add(own_slot(kind_gold), target, 200, plan_reason::gold_drop_king_diagonal, e, 0);
        return;
    }
    // With a single gold in hand the side keeps it and brings a piece instead.
    for (int i = 0; i < own(target); ++i) {
        const int from = own_attacker(target, i);
        plan_add(from, promoting_when_allowed(from, target), 200,
                 plan_reason::gold_drop_king_diagonal, e, 0);
    }
}

void plan_kings_same_file() {
    const int e = enemy_king(), k = plan_context.own_king_sq;
    if (!is_board_square(e) || !is_board_square(k) || file_of(e) != file_of(k)) return;
    if (opp(e) != 0) return;
    const int step = k > e ? 1 : -1;
    int mine = 0, theirs = 0, between = 0;
    for (int s = e + step; s != k; s += step) {
        const int c = code_at(s);
        if (c == empty_code) continue;
        ++between;
        if (kind_of(c) == kind_pawn) return;
        if (is_own(s))
            mine = s;
        else
            theirs = s;
    }
    if (between != 2 || mine == 0 || theirs == 0) return;
    const int score = base_value[code_at(theirs) & 0x0F];
    sq_list targets;
    move_targets(mine, plan_context.side_colour, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int l = targets.square[i];
        if (file_of(l) == file_of(mine)) continue;
        if (own(l) < opp(l)) continue;
        // With equal counts the enemy's answer must be the piece that stays pinned.
        if (own(l) == opp(l) && opp_first(l) != theirs) continue;
        plan_add(mine, l, score, plan_reason::kings_same_file, 0, 0);
    }
}

void plan_capture_near_mate() {
    const int e = enemy_king();
    if (!is_board_square(e) || game_stage < 1 || cur_ply > 5) return;
    // j: neighbours the side holds at least evenly (a wall byte counts: nobody covers it);
    // i: empty neighbours only the enemy covers, the king's flights.
    int j = 0, i = 0;
    for (int d : king_scan_steps) {
        const int n = e + d;
        if (n < 11 || n > 99) continue;
        const int o = is_board_square(n) ? own(n) : 0;
        const int p = is_board_square(n) ? opp(n) : 0;
        if (o >= p) ++j;
        if (is_board_square(n) && is_empty(n) && o == 0 && o < p) ++i;
    }
    if (j == 0) return;
    if (i > 1 && !(i == 2 && cur_ply <= 2)) return;
    int remembered = 0, proposed = 0;
    const int silver_slot = slot_range[kind_silver].first;
    for (int slot = slot_range[kind_rook].last; slot >= silver_slot; --slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_enemy(s) || own(s) == 0) continue;
        const int code = code_at(s);
        const int v = capture_value[code & 0x0F];
        for (int a = 0; a < own(s); ++a) {
            const int from = own_attacker(s, a);
            if (a >= 1 && from == own_attacker(s, a - 1)) continue;
            if (a >= 2 && from == own_attacker(s, a - 2)) continue;
            if (opp(s) == 0) {
                remembered = code;
            } else if (kind_of(code_at(from)) == kind_king || code == remembered) {
                continue;
            }
            const int mover = code_at(from);
            const int status = promotion_status_nodrop(from, s, mover);
            const int score = 2 * v - capture_value[mover & 0x0F] + 20;
            plan_add(from, status != 0 ? promote_to(s) : s, score, plan_reason::capture_near_mate,
                     0, 0);
            ++proposed;
            const int k = kind_of(mover);
            if (proposed == 1 && status == 1 &&
                (k == kind_lance || k == kind_knight || k == kind_silver))
                plan_add(from, s, score, plan_reason::capture_near_mate, 0, 0);
            if (proposed == 2) return;
        }
    }
}

}  // namespace quendo
