// The threat answers to plans against the own king's surroundings, an enemy rook's file and a
// bishop's diagonal.
//
// Like the simple answers they read one enemy plan (F, T, S, X, V) through the shared reader,
// which refuses stale plans, and check every square taken from a plan before reading the board
// there. The answers keyed on the own king do nothing when that king is not on the board.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/answer_plan.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"

namespace quendo {

using namespace target;
using answers::answer_plan;
using answers::back;
using answers::cover;
using answers::read_plan;

namespace {

const pin_entry* own_pin(int square) {
    return is_board_square(square) ? pin_list[answer_context.answer_index].find(square) : nullptr;
}

bool is_empty(int square) {
    return is_board_square(square) && piece_at(square) == empty_code;
}

// The side's first free attacker of the square, 0 when there is none.
int first_own_attacker(int square) {
    return count(square, answers::side()) != 0 ? attacker(square, answers::side(), 0) : 0;
}

// The side's pieces the piece on X attacks, each moved safely away, unless the enemy's
// promoted pawn on T would reach it anyway or moving it gives up more than the plan is worth.
// With forward_only only pieces on X's rank or nearer the enemy count.
void move_pieces_near(const answer_plan& p, bool forward_only) {
    if (!is_board_square(p.x)) return;
    const int side = answers::side();
    sq_list control;
    piece_control(p.x, control);
    for (int i = 0; i < control.count; ++i) {
        const int q = control.square[i];
        if (!side_piece_at(q, side)) continue;
        if (forward_only && (side == sente ? rank_of(q) > rank_of(p.x) : rank_of(q) < rank_of(p.x)))
            continue;
        if (kind_of(p.mover) == kind_tokin && piece_can_reach(p.mover, p.target, q)) continue;
        if (p.score >= threat_value(p.x, q)) move_own_piece_safely(q, p.score);
    }
}

}  // namespace

void answer_diagonal_attack(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answers::side();
    // The square in front of the target, from the to byte as stored: a promoting push names
    // no square there and finds no pin.
    const int front = p.to + back();
    if (own_pin(front)) {
        const int step = line_step_between(p.x, front);
        if (step != 0 && is_board_square(front + step)) add_safe_drop(side, front + step, p.score);
        return;
    }
    if (!is_board_square(p.x)) return;
    if (piece_at(p.x) != empty_code) move_threatened_piece(p.x, p.score, 5);
    if (kind_at(p.x) == kind_king) return;
    if (p.v != 0)
        add_safe_moves_to_attacking(p.x, p.v, side, p.score, 5);
    else
        cover(p.x, p.score, 5);
}

void answer_block_attacker_line(int plan) {
    answer_plan p;
    if (!read_plan(plan, p) || !is_board_square(p.x)) return;
    const int side = answers::side(), enemy = answers::enemy();
    if (count(p.x, enemy) != 0) {
        const int a = attacker(p.x, enemy, 0);
        const int step = line_step_between(p.x, a);
        for (int e = p.x + step; step != 0 && e != a && is_empty(e); e += step) {
            if (count(e, side) < count(e, enemy)) continue;
            for (int k = kind_pawn; k <= kind_knight; ++k) {
                const int slot = hand_slot_of(side, k);
                if (!slot || !can_place_piece(k, e, side)) continue;
                if (k == kind_pawn && is_pawn_drop_mate(slot, e)) continue;
                movlist_add(slot, e, p.score);
            }
        }
    }
    cover(p.x, p.score, 5);
}

void answer_rook_file_hub(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answers::side(), enemy = answers::enemy(), b = back();
    const int s = p.score;
    const int front = p.target + b;
    if (!is_board_square(front)) return;

    if (side_piece_at(front, side)) {
        const int behind = front + b;
        if (kind_at(front) == kind_pawn) {
            // The rook or dragon behind the pawn comes up to support it.
            if (is_empty(behind) || side_piece_at(behind, enemy)) {
                sq_list movers;
                const int n = std::min(count(behind, side), sq_list_capacity);
                for (int i = 0; i < n; ++i) movers.push(attacker(behind, side, i));
                for (int i = 0; i < movers.count; ++i) {
                    const int k = kind_at(movers.square[i]);
                    if (k == kind_rook || k == kind_dragon)
                        movlist_add(movers.square[i], behind, s);
                }
            }
        } else {
            move_threatened_piece(front, s, 3);
            if (side_piece_at(behind, side)) move_own_piece_safely(behind, s);
        }
    } else if (piece_at(front) == empty_code) {
        pawn_block_drop(front, s);
    }

    // Pawns dropped on the rook's file beyond it, while the file has none of the side's.
    if (!p.drop && answers::holds_pawn() && !has_pawn_in_file(front, side)) {
        for (int sq = p.from - b; is_empty(sq); sq -= b)
            if (count(sq, side) != 0) answers::add_pawn_drop(sq, s);
    }

    // A silver or gold steps to a knight's jump behind the square to guard it from there.
    if (count(front, side) != 0) {
        const int jumps[2] = {side == sente ? -8 : -12, side == sente ? 12 : 8};
        for (const int jump : jumps) {
            const int sq = step_from(front, jump);
            if (!is_empty(sq)) continue;
            const int guard = first_own_attacker(sq);
            if (guard && (kind_at(guard) == kind_silver || kind_at(guard) == kind_gold))
                movlist_add(guard, sq, s);
        }
    }
}

void answer_silver_attack(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_pieces_near(p, false);
    if (count(p.target, answers::enemy()) == 1) cover(p.target, p.score, 3);
}

void answer_move_controlled_pieces(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    move_pieces_near(p, true);
}

void answer_back_rank_guard(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answers::side(), enemy = answers::enemy();
    const int king = answer_context.answer_king_sq;
    // Only a corner king has a settled square to step to: its diagonal neighbour.
    int n = 0;
    switch (king) {
        case 99:
            n = 88;
            break;
        case 19:
            n = 28;
            break;
        case 11:
            n = 22;
            break;
        case 91:
            n = 82;
            break;
        default:
            return;
    }
    if (full_count(n, enemy) == 0 && (piece_at(n) == empty_code || side_piece_at(n, enemy)))
        movlist_add(king, n, p.score);
    if (const pin_entry* pin = own_pin(n)) {
        const int pinner = pin->pinner;
        const int step = line_step_between(n, pinner);
        for (int sq = n + step; step != 0 && sq != pinner && is_empty(sq); sq += step)
            if (count(sq, side) >= count(sq, enemy)) answers::add_pawn_drop(sq, p.score);
    }
}

void answer_king_flight_and_block(int plan) {
    answer_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answers::side(), enemy = answers::enemy();
    const int king = answer_context.answer_king_sq;
    if (!is_board_square(king)) return;
    const int s = p.score;

    // King flight. A flight along the back rank is no escape after a gold is taken when the
    // square in front of it is attacked and guarded only once.
    const bool gold_taken = kind_at(p.target) == kind_gold;
    const sq_list flights = answers::destinations_of(king);
    for (int i = 0; i < flights.count; ++i) {
        const int f = flights.square[i];
        if (count(f, enemy) != 0) continue;
        if (gold_taken && rank_of(f) == (side == sente ? 9 : 1)) {
            const int front = f - back();
            if (count(front, enemy) != 0 && count(front, side) == 1) continue;
        }
        movlist_add(king, f, s);
    }

    // The first three moves that attack the square in front of the king, untested.
    const int front = king - back();
    if (is_board_square(front)) {
        gen_attack_moves(front, side, 0);
        sort_attack_moves();
        attack_move_entry first[3];
        const int n = std::min<int>(attack_move_list.count, 3);
        std::copy_n(attack_move_list.entry, n, first);
        for (int i = 0; i < n; ++i) movlist_add(first[i].from, first[i].to, s);
    }

    // Drops on the capture line between the target and the capturer.
    if (p.drop) return;
    const int step = line_step_between(p.target, p.from);
    if (step == 0) return;
    const bool silver_capturer = kind_of(p.mover) == kind_silver;
    int drops = 0;
    for (int sq = p.target + step; sq != p.from && is_empty(sq); sq += step) {
        if (count(sq, side) == 0) continue;
        for (int k = kind_pawn; k <= kind_rook; ++k) {
            const int slot = hand_slot_of(side, k);
            if (!slot || !can_place_piece(k, sq, side)) continue;
            if (k == kind_gold || (k == kind_silver && silver_capturer)) continue;
            if (drops >= 3 && k != kind_pawn) continue;
            // A lance where a pawn could stand instead is kept.
            if (k == kind_lance && rank_of(sq) == (side == sente ? 2 : 8) &&
                answers::holds_pawn() && !has_pawn_in_file(sq, side))
                continue;
            if (k == kind_pawn && is_pawn_drop_mate(slot, sq)) continue;
            movlist_add(slot, sq, s);
            ++drops;
        }
    }
}

}  // namespace quendo
