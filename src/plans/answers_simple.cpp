// The simple threat answers: one to three steps each, built from the shared routines.
//
// Each takes the index of an enemy plan in plan_list and reads F (from: a board square or the
// enemy's hand slot), T (to without the promotion bit), S (score), X (extra square) and V
// (extra value). Plans come from a cache and may be stale: a plan whose mover is no longer the
// enemy's, or whose target the enemy already holds (or, for a drop, is no longer empty), adds
// nothing, and every square read from a plan is checked before the board is read there.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/answer_plan.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"

namespace quendo {

using namespace target;

namespace {

int answering_side() {
    return answers::side();
}
int enemy_side() {
    return answers::enemy();
}
using answers::add_pawn_drop;
using answers::answer_plan;
using answers::back;
using answers::cover;
using answers::destinations_of;
using answers::holds_pawn;
using answers::read_plan;

// F + back, the square in front of the enemy mover towards the side's camp; 0 for a drop
// plan, whose F is a hand slot.
int in_front_of_mover(const answer_plan& p) {
    return p.drop || !is_board_square(p.from) ? 0 : p.from + back();
}

// The block-front steps: a pawn dropped on Q, or the own pawn behind Q stepping up to it.
void block_front(const answer_plan& p) {
    const int q = in_front_of_mover(p);
    if (!is_board_square(q)) return;
    pawn_block_drop(q, p.score);
    const int behind = q + back();
    if (piece_at(q) == empty_code && side_piece_at(behind, answering_side()) &&
        kind_at(behind) == kind_pawn)
        movlist_add(behind, q, p.score);
}

}  // namespace

void answer_front_diagonal_moves(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    add_all_safe_moves_to(p.target, side, p.score);
    const int start = p.target + back();
    if (!is_board_square(start)) return;
    for (const int step : {-11, 9, 11, -9}) {
        int s = start + step;
        while (is_board_square(s) && piece_at(s) == empty_code) s += step;
        if (!side_piece_at(s, side)) continue;
        const bool king = kind_at(s) == kind_king;
        const sq_list targets = destinations_of(s);
        for (int i = 0; i < targets.count; ++i) {
            const int d = targets.square[i];
            if (king && full_count(d, enemy) != 0) continue;
            movlist_add_promo(s, d, p.score);
        }
    }
}

void answer_cover_target_all(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    add_all_safe_moves_to(p.target, answering_side(), p.score);
}

void answer_corner_pawn_push(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int b = back();
    if (is_board_square(p.target + 2 * b)) move_own_piece_safely(p.target + 2 * b, p.score);
    cover(p.target + b, p.score, 5);
    cover(p.target, p.score, 5);
}

void answer_skewer(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_threatened_piece(p.x, p.score, 3);
    // A corner lance behind the piece on its diagonal neighbour is left where it stands: it
    // has nowhere useful to go.
    if (is_board_square(p.v) && kind_at(p.v) == kind_lance) {
        static constexpr int corner_pairs[][2] = {{28, 19}, {88, 99}, {22, 11}, {82, 91}};
        for (const auto& pair : corner_pairs)
            if (p.x == pair[0] && p.v == pair[1]) return;
    }
    move_threatened_piece(p.v, p.score, 3);
}

void answer_cover_extra_if_pawn(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !holds_pawn()) return;
    cover(p.x, p.score, 3);
}

void answer_interpose_target_lines(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    interpose_slider_lines(p.target, p.score, 3);
}

void answer_cover_target(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    // The knight capture beside the corner lance covers the to byte as stored: a promoting
    // capture names no board square and gets no cover.
    const bool raw = plan_list.entry[plan - 1].reason == plan_reason::edge_lance_takes_pawn;
    cover(raw ? p.to : p.target, p.score, 3);
}

void answer_cover_target_and_extra(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    cover(p.target, p.score, 3);
    cover(p.x, p.score, 3);
}

void answer_evade_extra(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_threatened_piece(p.x, p.score, 5);
}

void answer_king_step_evade(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int king = answer_context.answer_king_sq;
    if (!is_board_square(king)) return;
    const int behind = king + back();
    if (side_piece_at(behind, answering_side()) && kind_at(behind) == kind_lance)
        move_threatened_piece(king, p.score, 5);
}

void answer_interpose_extra_lines(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    interpose_slider_lines(p.x, p.score, 3);
}

void answer_move_attacked_defenders(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !is_board_square(p.x)) return;
    sq_list control;
    piece_control(p.x, control);
    for (int i = 0; i < control.count; ++i)
        if (side_piece_at(control.square[i], answering_side()))
            move_own_piece_safely(control.square[i], p.score);
}

void answer_pawn_drop_51_59(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !holds_pawn()) return;
    // Absolute squares: the drop on 71 threatens gote's king on 82, the drop on 39 sente's on
    // 28. A pawn that could not stand on the square (sente's pawn on rank 1) is not dropped.
    if (p.target == 71)
        add_pawn_drop(51, p.score);
    else if (p.target == 39)
        add_pawn_drop(59, p.score);
}

void answer_block_and_interpose(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    pawn_block_drop(p.target + back(), p.score);
    interpose_slider_lines(p.target, p.score, 3);
}

void answer_interpose_and_cover(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    interpose_slider_lines(p.target, p.score, 3);
    cover(p.target, p.score, 3);
}

void answer_pawn_block_target(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    pawn_block_drop(p.target, p.score);
}

void answer_pawn_drop_on_target(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    pawn_block_drop(p.target, p.score);
}

void answer_rook_file_attack(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || p.drop) return;
    const int side = answering_side(), enemy = enemy_side();
    // Down the enemy mover's file towards the side's camp: the first square the enemy does not
    // attack that an own rook reaches gets that rook.
    for (int s = p.from + back(); is_board_square(s); s += back()) {
        if (side_piece_at(s, side)) return;
        if (count(s, enemy) == 0) {
            const int n = std::min(count(s, side), attack_list_capacity);
            for (int i = 0; i < n; ++i) {
                const int a = attacker(s, side, i);
                if (kind_at(a) == kind_rook) {
                    movlist_add(a, s, p.score);
                    return;
                }
            }
        }
        if (side_piece_at(s, enemy)) return;
    }
}

void answer_double_attack(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_threatened_piece(p.x, p.score, 3);
    move_threatened_piece(p.v, p.score, 3);
}

void answer_pin_interpose(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    pawn_block_slider_lines(p.x, p.score);
}

void answer_corner_guard_77(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side();
    const bool is_sente = side == sente;
    const int corner = is_sente ? 88 : 22, step = is_sente ? 77 : 33, guard = is_sente ? 78 : 32;
    // The piece on the corner diagonal steps out of the rook's reach; only an occupied square
    // stops it, attacked or not. A stale plan may find another own piece there: it steps only
    // when it moves that way at all.
    if (side_piece_at(corner, side) && piece_at(step) == empty_code && piece_attacks(corner, step))
        movlist_add(corner, step, p.score);
    if (count(guard, side) <= 1) cover(guard, p.score, 3);
}

void answer_retreat_to_same_file(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !side_piece_at(p.x, answering_side())) return;
    const bool is_sente = answering_side() == sente;
    const sq_list targets = destinations_of(p.x);
    int added = 0;
    for (int i = 0; i < targets.count && (cur_ply == 0 || added < 6); ++i) {
        const int d = targets.square[i];
        if (file_of(d) != file_of(p.x)) continue;
        if (is_sente ? rank_of(d) < rank_of(p.x) : rank_of(d) > rank_of(p.x)) continue;
        if (!is_safe_move(p.x, d)) continue;
        const int r = p.score - threat_value(p.x, d);
        if (r < 0) continue;
        const int to = promotion_status_at(p.x, d) != 0 ? d | promote_flag : d;
        movlist_add(p.x, to, r);
        ++added;
    }
}

void answer_evade_and_cover_target(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_threatened_piece(p.target, p.score, 3);
    cover(p.target, p.score, 3);
}

void answer_block_front(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    block_front(p);
}

void answer_block_front_and_cover(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    block_front(p);
    // A drop's F is a hand slot: there is no mover's square to cover.
    if (!p.drop) cover(p.from, p.score, 3);
}

void answer_clear_flight(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !side_piece_at(p.x, answering_side())) return;
    const sq_list targets = destinations_of(p.x);
    for (int i = 0; i < targets.count; ++i) {
        const int d = targets.square[i];
        if (count(d, enemy_side()) == 0) movlist_add_promo(p.x, d, p.score);
    }
}

void answer_cover_extra_square(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    cover(p.x, p.score, 3);
}

void answer_cover_weak_square(int plan) {
    answer_plan p;
    // This rule keeps the weak square in the extra value.
    if (!read_plan(plan, p) || !is_board_square(p.v)) return;
    if (count(p.v, answering_side()) < 2) cover(p.v, p.score, 3);
}

void answer_block_capture_line(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || p.drop) return;
    const int step = line_step_between(p.target, p.from);
    if (step == 0) return;
    for (int s = p.target + step; is_board_square(s) && piece_at(s) == empty_code; s += step)
        if (count(s, answering_side()) != 0) pawn_block_drop(s, p.score);
}

void answer_cover_in_front_of_mover(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    cover(in_front_of_mover(p), p.score, 3);
}

void answer_lance_drop_file(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_piece_front_back_rule(p.x, p.score);
}

void answer_block_slider_path(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !holds_pawn() || !is_board_square(p.x)) return;
    const int step = line_step_between(p.x, p.target);
    if (step == 0 || piece_at(p.x + step) != empty_code) return;
    for (int s = p.x + step; s != p.target && is_board_square(s) && piece_at(s) == empty_code;
         s += step)
        if (count(s, answering_side()) != 0) pawn_block_drop(s, p.score);
}

}  // namespace quendo
