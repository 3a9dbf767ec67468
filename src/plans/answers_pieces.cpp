// The threat answers to attacks on single own pieces: pawn attacks on knights and lances, file
// pushes, trapped pieces, discovered and pinned attacks, attacks on major pieces, exchanges.
// Each combines a few steps: cover the target square, capture the enemy mover, move the
// attacked piece, interpose, block with pawns.
//
// Plans come from a cache and may be stale. A plan whose from no longer holds an enemy piece
// (board square or hand slot), whose target is off the board, a drop onto a held square or a
// board move onto an enemy piece adds nothing; a step that moves "the own piece on X" first
// checks that the side's own piece stands there, and every walk ends at the wall.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/guard_measures.h"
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
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace {

int answering_side() {
    return answers::side();
}
int enemy_side() {
    return answers::enemy();
}
using answers::back;
using answers::cover;

// capture_value of the kind with its promotion (0 for none).
int kind_value(int kind) {
    return capture_value[kind & 0x0F];
}

// The piece code a move's from names: the board piece, or the piece in the hand slot.
int mover_code(int from) {
    refresh_cur_pointers();
    return (is_board_square(from) || is_hand_slot(from)) ? cur_board[from] : empty_code;
}
int mover_kind(int from) {
    const int code = mover_code(from);
    return is_piece(code) ? kind_of(code) : 0;
}

bool own_piece_on(int square) {
    return side_piece_at(square, answering_side());
}
bool is_empty_square(int square) {
    return is_board_square(square) && piece_at(square) == empty_code;
}

bool is_line_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 1 || a == 9 || a == 10 || a == 11;
}
bool is_diagonal_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 9 || a == 11;
}
bool is_orthogonal_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 1 || a == 10;
}

// The step from a towards b as the step table gives it (a knight jump included, no_step off
// every line); a square and itself share no line.
int step_towards(int a, int b) {
    return a == b ? no_step : step_between(a, b);
}

// 5 at the root or before the middle game, else 4 at shallow depth and 3 deeper.
int deep_width() {
    if (cur_ply == 0 || game_stage < 2) return 5;
    return search_depth < 2 ? 4 : 3;
}

// The side's pawn (lance) drop on the empty square, when it may stand there and, for a pawn,
// it mates nothing by its drop; false when nothing was handed to the adder.
bool drop_kind_on(int kind, int square, int priority) {
    const int side = answering_side();
    const int slot = hand_slot_of(side, kind);
    if (!slot || !is_empty_square(square) || !can_place_piece(kind, square, side)) return false;
    if (kind == kind_pawn && is_pawn_drop_mate(slot, square)) return false;
    movlist_add(slot, square, priority);
    return true;
}

// A copy of the move targets of the square: the tests called while walking them may refill
// target_list.
sq_list targets_of(int square) {
    sq_list out;
    if (own_piece_on(square)) move_targets(square, answering_side(), out);
    return out;
}

sq_list control_of(int square) {
    sq_list out;
    piece_control(square, out);
    return out;
}

attack_cell attackers_copy(int square, int side) {
    attack_cell cell;
    const int n = std::min(count(square, side), attack_list_capacity);
    cell.count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) cell.from[i] = static_cast<std::uint8_t>(attacker(square, side, i));
    return cell;
}

// The first attacker of the square for the side, 0 when there is none.
int first_attacker(int square, int side) {
    return is_board_square(square) && count(square, side) > 0 ? attacker(square, side, 0) : 0;
}

// The attack-square list of the side for the square, copied (sorted when asked): the safety
// and threat tests called while walking it may refill attack_move_list.
struct attack_entries {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

attack_entries attack_moves_to(int square, int side, bool sorted) {
    attack_entries out;
    if (!is_board_square(square)) return out;
    gen_attack_moves(square, side, 0);
    if (sorted) sort_attack_moves();
    out.count = attack_move_list.count;
    std::copy_n(attack_move_list.entry, out.count, out.entry);
    return out;
}

bool unthreatened_and_safe(int from, int to) {
    return threat_value(from, to) == 0 && is_safe_move(from, to);
}

// A board move (from, to) with the promotion bit when promotion is possible there.
int promoting_target(int from, int to) {
    return promotion_status_at(from, to) != 0 ? to | promote_flag : to;
}

// The enemy plan as the answers read it.
// One enemy plan, read with the staleness tests every answer shares.
using piece_plan = answers::answer_plan;
using answers::read_plan;

bool is_drop_of_kind(const piece_plan& p, int kind) {
    return p.drop && kind_of(p.mover) == kind;
}

}  // namespace

// ---- Pawn attacks on knights and their guards ---------------------------------------------

void answer_knight_pawn_attack(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    if (!p.drop) capture_attacker_on(p.from, p.score);
    // Code 7 pushes a pawn onto the square in front of the knight; code 2 attacks it directly.
    const bool direct = p.reason != plan_reason::knight_pawn_trade;
    const int c = direct ? p.target : p.target + back();
    const int g = c + back();
    if (!is_board_square(c)) return;

    if (is_board_square(g)) {
        const bool weak =
            cur_ply == 0 ? count(g, side) < 2
                         : count(g, side) == 0 || (direct && count(g, side) == count(g, enemy));
        if (weak) {
            if (game_stage <= 1)
                add_all_safe_moves_to(g, side, p.score);
            else
                cover(g, p.score, cur_ply == 0 ? 5 : (search_depth < 2 ? 4 : 3));
        }
    }
    if (count(c, side) != 0 || count(c, enemy) == 0) cover(c, p.score, deep_width());
    if (direct && count(c, side) == count(c, enemy)) {
        pawn_block_slider_lines(c, p.score);
        drop_kind_on(kind_pawn, c, p.score);
    }
}

void answer_pawn_hits_knight_guard(int side, int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    side = side ? sente : gote;
    const int enemy = opponent_of(side);
    if (!p.drop || count(p.target, side) == count(p.target, enemy))
        cover_square_limited(p.target, side, p.score, 5);
    capture_attacker_on(p.from, p.score);
    if (p.drop) {
        pawn_block_drop(p.target, p.score);
        pawn_block_drop(p.target + back(), p.score);
        return;
    }
    // Moves that attack the pushed pawn where it stands, in generation order.
    const attack_entries list = attack_moves_to(p.from, side, false);
    int added = 0;
    for (int i = 0; i < list.count && added < 5; ++i) {
        const int m = list.entry[i].from, d = list.entry[i].to;
        if (target_of(d) == p.target) continue;
        const int k = is_drop_from(m) ? mover_kind(m) : 0;
        if (game_stage == 3 && (k == kind_gold || k == kind_silver) &&
            distance(target_of(d), answer_context.answer_king_sq) >= 5)
            continue;
        if (!unthreatened_and_safe(m, d)) continue;
        movlist_add(m, d, p.score);
        ++added;
    }
}

void answer_knight_attack_flight(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    if (!p.drop) capture_attacker_on(p.from, p.score);
    // The two squares diagonally in front of T, seen from the side.
    const int l = p.target + back();
    const int a = side ? l + 8 : l - 8;
    const int b = side ? l - 12 : l + 12;
    for (int q : {a, b}) {
        if (!is_board_square(q)) continue;
        if (count(q, side) <= 1 && count(q, enemy) != 0) continue;
        move_own_piece_safely(q, p.score);
    }
    const int own = count(p.target, side), theirs = count(p.target, enemy);
    if (p.drop ? own >= theirs : own >= theirs - 1) cover(p.target, p.score, deep_width());
    if (is_board_square(a)) cover_empty_square(a, p.score);
    if (is_board_square(b)) cover_empty_square(b, p.score);
    if (p.drop) add_safe_drop(side, p.target, p.score);
}

void answer_take_pawn_attacker(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    cover(p.target, p.score, 5);
    capture_attacker_on(p.from, p.score);
}

// ---- Lances and files ---------------------------------------------------------------------

void answer_lance_file_pin(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side();
    move_piece_front_back_rule(p.x, p.score);
    if (!p.drop) return;
    // The pawn goes as far back on the file as the side leaves it unguarded and empty.
    int b = p.target;
    while (is_empty_square(b + back()) && count(b + back(), side) == 0) b += back();
    drop_kind_on(kind_pawn, b, p.score);
    if (count(b, side) == count(b, enemy_side())) cover(b, p.score, 3);
}

void answer_lance_support(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    cover_square_far_rule(p.target, side, p.score, 5, p.x);
    pawn_block_slider_lines(p.target, p.score);
    if (!hand_slot_of(side, kind_lance) || !is_board_square(p.x)) return;
    const int own = count(p.target, side) + (p.drop ? 0 : 1);
    if (own < count(p.target, enemy)) return;
    // A lance of the side on the enemy lance's file, on a square the side can hold: the next
    // square back is taken or attacked (the wall counts as taken).
    for (int q = p.x + back(); is_empty_square(q); q += back()) {
        const int next = q + back();
        if (!is_empty_square(next) || count(next, enemy) != 0) drop_kind_on(kind_lance, q, p.score);
    }
}

void answer_file_pawn_push(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side();
    // Each drop costs the answer a point: a piece that is on the board already is preferred.
    int priority = p.score;
    const attack_entries list = attack_moves_to(p.target, side, false);
    int added = 0;
    for (int i = 0; i < list.count && added < 5; ++i) {
        const int m = list.entry[i].from, d = list.entry[i].to;
        if (game_stage == 0 && added > 0 && kind_at(m) == kind_king) continue;
        if (!unthreatened_and_safe(m, d)) continue;
        if (is_drop_from(m) && priority > 0) --priority;
        movlist_add(m, d, priority);
        ++added;
    }
    // Lances and rooks that come to the file behind the pushed pawn.
    const int behind = p.target + back();
    const attack_entries file = attack_moves_to(behind, side, false);
    for (int i = 0; i < file.count; ++i) {
        const int m = file.entry[i].from, d = file.entry[i].to;
        const int k = mover_kind(m);
        if (k != kind_lance && k != kind_rook && k != kind_dragon) continue;
        if (file_of(target_of(d)) != file_of(behind) || threat_value(m, d) != 0) continue;
        if (file.entry[i].score >= 50 - priority)
            movlist_add(m, d, file.entry[i].score + priority - 50);
    }
}

void answer_drop_in_front(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int a = p.target + back();
    if (!own_piece_on(a)) return;
    const sq_list targets = targets_of(a);
    for (int i = 0; i < targets.count; ++i)
        if (count(targets.square[i], enemy) == 0) movlist_add_promo(a, targets.square[i], p.score);
    if (count(p.target, side) != count(p.target, enemy)) return;
    // A rook of the side comes in behind the attacked piece.
    for (int q = a + back(); is_empty_square(q); q += back()) {
        if (count(q, enemy) != 0 || count(q, side) == 0) continue;
        const int r = attacker(q, side, 0);
        const int k = kind_at(r);
        if (r != a && (k == kind_rook || k == kind_dragon)) movlist_add(r, q, p.score);
    }
}

// ---- Trapped pieces -----------------------------------------------------------------------

namespace {

// The escapes of the trapped own piece on X from the enemy move F -> T: squares it may reach
// where the exchange stands even and no pawn takes it, dearest attacker first, each covered
// by the side's gaining moves and shielded from the enemy's sliders.
void trapped_piece_escape(int x, int s, const piece_plan& p) {
    const int side = answering_side(), enemy = enemy_side();
    if (!own_piece_on(x)) return;
    const int start = cur_movlist().count;
    const int piece = piece_at(x), pk = kind_of(piece);
    const bool king = pk == kind_king;
    const sq_list targets = targets_of(x);

    struct escape {
        int square;
        int cost;
    };
    escape found[sq_list_capacity];
    int found_count = 0;
    for (int i = 0; i < targets.count; ++i) {
        const int l = targets.square[i];
        if (count(l, enemy) != count(l, side)) continue;
        const int first = first_attacker(l, enemy);
        if (first && kind_at(first) == kind_pawn) continue;
        if (threat_value(x, l) > s) continue;
        found[found_count++] = {l, first ? value(piece_at(first)) : 255};
        // Moving diagonally, the piece may leave room for an own bishop behind it: the own
        // piece that blocks that bishop steps off the diagonal.
        const int d = step_towards(x, l);
        if (pk == kind_bishop || pk == kind_horse || !is_diagonal_step(d)) continue;
        int q = x - d;
        while (is_empty_square(q)) q -= d;
        if (!own_piece_on(q) || count(q, side) == 0) continue;
        const int guard = kind_at(attacker(q, side, 0));
        if (guard != kind_bishop && guard != kind_horse) continue;
        const sq_list moves = targets_of(q);
        for (int j = 0; j < moves.count; ++j) {
            const int along = step_towards(q, moves.square[j]);
            if (along != d && along != -d) movlist_add_promo(q, moves.square[j], s);
        }
    }
    if (!p.drop) {
        for (int i = 0; i < targets.count; ++i) {
            const int l = targets.square[i];
            if (count(l, enemy) == count(l, side) + 1) pawn_block_slider_lines(l, s);
        }
    }
    std::stable_sort(found, found + found_count,
                     [](const escape& a, const escape& b) { return a.cost > b.cost; });
    for (int i = 0; i < found_count; ++i) {
        if (i >= 2 && cur_movlist().count - start > 1) break;
        const int l = found[i].square;
        // An escape that passes through T runs into the enemy mover.
        const int d = step_towards(x, l);
        if (is_line_step(d) && x + d == p.target && p.target != l) continue;
        const int g = threat_value(x, l);
        if (!king)
            cover_with_capture_value(l, side, s - g, -kind_value(kind_pawn),
                                     search_depth < 4 ? 5 : 3, x, p.target);
        if (!(king && count(l, enemy) > 1)) pawn_block_slider_lines(l, s - g);
    }
}

}  // namespace

void answer_trapped_piece(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int own_t = count(p.target, side), enemy_t = count(p.target, enemy);

    if (p.drop) {
        bool pawn_added = false;
        if (hand_slot_of(side, kind_pawn) && p.score >= xray_value(side, p.target, kind_pawn))
            pawn_added = drop_kind_on(kind_pawn, p.target, p.score);
        // A pawn already does a lance's job on the rank before the enemy's camp edge.
        const bool pawn_rank = rank_of(p.target) == (side ? 2 : 8);
        if (own_t >= enemy_t && !(pawn_rank && pawn_added) && hand_slot_of(side, kind_lance) &&
            p.score >= xray_value(side, p.target, kind_lance))
            drop_kind_on(kind_lance, p.target, p.score);
    }
    trapped_piece_escape(p.x, p.score, p);
    if (kind_at(p.target) != kind_king) {
        const bool cheap_first = p.drop ? own_t < enemy_t : own_t + 1 < enemy_t;
        cover_square_weighted(p.target, side, p.score, 1, cheap_first);
    }
    if (p.v != 0) {
        cover(p.v, p.score, 3);
        move_threatened_piece(p.v, p.score, 5);
    }
    if (!own_piece_on(p.x)) return;
    const int x = p.x;
    if (kind_at(x) == kind_lance && p.drop && p.target == x - back()) return;

    // With an empty, quiet square to go to the piece is not trapped after all.
    const sq_list control = control_of(x);
    for (int i = 0; i < control.count; ++i) {
        const int q = control.square[i];
        if (piece_at(q) == empty_code && count(q, enemy) == 0 && threat_value(x, q) == 0) return;
    }
    // Otherwise the own pieces in its way make room.
    const bool king = kind_at(x) == kind_king;
    const int mover = promotes(p.to) ? promote_code(p.mover) : p.mover;
    for (int i = 0; i < control.count; ++i) {
        const int q = control.square[i];
        if (!own_piece_on(q)) continue;
        if (count(q, side) <= 1 && count(q, enemy) != 0) continue;
        if (king && (count(q, enemy) != 0 || piece_can_reach(mover, p.target, q))) continue;
        const int h = threat_value(x, q);
        if (p.score - h > 0) move_piece_off_direction(q, p.score - h, x);
    }
}

// ---- Lines: discoveries and pins ----------------------------------------------------------

void answer_discovery_line(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int x = p.x, f = p.from;
    if (!own_piece_on(x)) return;
    const bool x_king = kind_at(x) == kind_king;
    const int d = is_board_square(f) ? line_step_between(x, f) : 0;
    const int e = x + d;

    // The piece on X moves. Where it stands unguarded it keeps off the line it would still
    // block, unless the square it goes to is guarded twice.
    const sq_list targets = targets_of(x);
    int added = 0;
    for (int i = 0; i < targets.count && (cur_ply == 0 || added < 4); ++i) {
        const int g = targets.square[i];
        if (full_count(g, enemy) != 0) continue;
        if (x_king || count(x, side) != 0 || count(g, side) < 2) {
            if (d != 0 && g == e) continue;
            const int along = step_towards(x, g);
            if (d != 0 && count(g, side) < 2 && (along == d || along == -d)) continue;
        }
        movlist_add(x, promoting_target(x, g), p.score);
        ++added;
    }
    if (d != 0) {
        // Drops on the line, the blocker passed over.
        int drops = 0;
        for (int q = e; is_board_square(q) && drops < 4; q += d) {
            if (q == f) continue;
            if (piece_at(q) != empty_code) break;
            if (count(q, side) == 0) continue;
            for (int k = kind_pawn; k <= kind_rook; ++k) {
                if (drop_kind_on(k, q, p.score)) {
                    ++drops;
                    break;
                }
            }
        }
        // Interpositions between X and the blocker; a lone guard only when it is worth no
        // more than the piece it shields.
        const int shielded = value(piece_at(x));
        for (int h = e; h != f && is_empty_square(h); h += d) {
            const attack_cell movers = attackers_copy(h, side);
            for (int j = 0; j < movers.count; ++j) {
                const int m = movers.from[j];
                if (m == x || !is_safe_move(m, h)) continue;
                if (movers.count == 1 && value(piece_at(m)) > shielded) continue;
                movlist_add(m, promoting_target(m, h), p.score);
            }
        }
        // Interpositions behind the blocker, where the slider's line goes on.
        for (int h = f + d; is_empty_square(h); h += d) {
            const attack_cell movers = attackers_copy(h, side);
            for (int j = 0; j < movers.count; ++j) {
                const int m = movers.from[j];
                if (kind_at(m) == kind_pawn || is_safe_move(m, h))
                    movlist_add(m, promoting_target(m, h), p.score);
            }
        }
    }
    if (!x_king && (game_stage < 3 || cur_ply < 2 || piece_at(x) != empty_code ||
                    distance(x, answer_context.answer_king_sq) <= 4))
        cover_square_avoid_far_golds(x, side, p.score, search_depth < 4 ? 5 : 3);
}

void answer_discovered_attack(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side();
    const int x = p.x, v = p.v;
    if (x == 0 || !own_piece_on(x)) return;
    pawn_block_slider_lines(p.from, p.score);
    if (kind_at(x) != kind_king) cover_square_avoid_far_golds(x, side, p.score, 5);
    move_piece_off_line(x, p.score, p.from, v);
    if (!hand_slot_of(side, kind_pawn) || !is_board_square(v)) return;
    const int d = line_step_between(v, x);
    if (d == 0) return;
    int drops = 0;
    for (int q = v + d; q != x && is_board_square(q); q += d) {
        if (cur_ply > 1 && drops >= 3) break;
        if (piece_at(q) != empty_code || count(q, side) == 0) continue;
        if (drop_kind_on(kind_pawn, q, p.score)) ++drops;
    }
}

void answer_pinned_attack(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int king = answer_context.answer_king_sq;
    if (!is_board_square(king) || !side_piece_at(king, side) || kind_at(king) != kind_king) return;
    add_safe_drop(side, p.target, p.score);

    int d = 0;
    const pin_entry* pin = own_piece_on(p.x) ? pin_list[side_index(side)].find(p.x) : nullptr;
    if (pin) {
        d = line_step_between(p.x, pin->pinner);
        if (d != 0) {
            const auto block = [&](int q) {
                if (count(q, side) >= count(q, enemy)) drop_kind_on(kind_pawn, q, p.score);
            };
            for (int q = p.x + d; q != pin->pinner && is_empty_square(q); q += d) block(q);
            for (int q = p.x - d; q != king && is_empty_square(q); q -= d) {
                block(q);
                if (count(q, side) <= count(q, enemy)) continue;
                // The king's side of the pin takes a second guard from off the line.
                const attack_cell movers = attackers_copy(q, side);
                for (int j = 0; j < movers.count; ++j) {
                    const int along = step_towards(movers.from[j], q);
                    if (along != d && along != -d) movlist_add_promo(movers.from[j], q, p.score);
                }
            }
        }
    }
    if (!p.drop && count(p.target, enemy) == count(p.target, side) + 1) cover(p.target, p.score, 5);

    for (int m : {-10, -11, -1, 9, 10, 11, 1, -9}) {
        const int q = king + m;
        if (!is_board_square(q) || side_piece_at(q, side) || count(q, enemy) != 0) continue;
        if ((d != 0 && (m == d || m == -d)) || threat_value(king, q) > p.score) continue;
        movlist_add(king, q, p.score);
    }
}

// ---- Attacks on bishops and rooks ---------------------------------------------------------

void answer_major_attack(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int x = p.x, t = p.target, s = p.score;

    // A lance dropped one square nearer the side is answered with that plan.
    if (is_drop_of_kind(p, kind_lance)) {
        for (int i = 1; i < p.index; ++i) {
            const plan_entry& e = plan_list.entry[i - 1];
            if (e.from == p.from && target_of(e.to) == t + back()) return;
        }
    }

    if (own_piece_on(x)) {
        // K: a bishop or silver attacked by an undefended enemy rook and guarded by an own
        // rook may step anywhere the rook still guards it from.
        const int piece = piece_at(x);
        const int first_enemy = first_attacker(x, enemy);
        const int r = first_attacker(x, side);
        const int fk = kind_at(first_enemy), rk = kind_at(r);
        const bool k_flag = (kind_of(piece) == kind_bishop || kind_of(piece) == kind_silver) &&
                            first_enemy && (fk == kind_rook || fk == kind_dragon) &&
                            count(first_enemy, enemy) == 0 && r &&
                            (rk == kind_rook || rk == kind_dragon);
        const sq_list targets = targets_of(x);
        int added = 0;
        for (int i = 0; i < targets.count && added < 5; ++i) {
            const int o = targets.square[i];
            const int h = threat_value(x, o);
            const bool qualifies =
                (k_flag && piece_can_reach(piece, o, r)) || (count(o, enemy) == 0 && h <= s);
            if (!qualifies) continue;
            movlist_add_promo(x, o, s - h);
            ++added;
        }
        if (k_flag && count(r, side) == 0) {
            const int line = step_towards(x, r);
            const sq_list rook_moves = targets_of(r);
            added = 0;
            for (int i = 0; i < rook_moves.count && added < 5; ++i) {
                const int q = rook_moves.square[i];
                if (count(q, enemy) != 0 || count(q, side) <= 1) continue;
                const int along = step_towards(q, r);
                if (along != line && along != -line) continue;
                const int h = threat_value(x, q);
                if (h > s) continue;
                movlist_add_promo(r, q, s - h);
                ++added;
            }
        }

        // The own pieces the attacked piece guards make room for it.
        const bool pinned = pin_list[side_index(side)].find(x) != nullptr;
        if (p.v == 0 && !pinned) {
            const sq_list control = control_of(x);
            const int xk = kind_of(piece);
            for (int i = 0; i < control.count; ++i) {
                const int q = control.square[i];
                const int code = piece_at(q);
                if (code == empty_code) continue;
                if (owner_of(code) == enemy) {
                    if (count(q, enemy) == count(q, side) + 1 &&
                        first_attacker(q, enemy) == p.from && kind_at(p.from) == kind_silver)
                        cover(q, s, 3);
                    continue;
                }
                const int e = step_towards(x, q);
                if (count(q, side) == 1 && count(q, enemy) != 0) {
                    const bool diagonal_mover = xk == kind_bishop || xk == kind_horse;
                    if (diagonal_mover ? is_orthogonal_step(e) : is_diagonal_step(e)) continue;
                    bool open = false;
                    for (int w = step_from(q, e); is_empty_square(w); w = step_from(w, e)) {
                        if (count(w, enemy) == 0) {
                            open = true;
                            break;
                        }
                        if (!is_line_step(e)) break;
                    }
                    if (!open) continue;
                }
                if (threat_value(x, q) >= s) continue;
                const int towards_t = step_towards(x, t);
                if (p.drop && towards_t == e) continue;
                if (towards_t != e || distance(x, t) >= distance(x, q))
                    move_piece_off_direction(q, s, x);
            }
        }
    }

    // Counter-attacks on the square the enemy piece comes to.
    const attack_entries list = attack_moves_to(t, side, true);
    const int enemy_first = first_attacker(t, enemy);
    const bool enemy_holds_t = count(t, enemy) != 0 && count(t, side) == 0;
    const int dropped_value = p.drop ? value(p.mover) : 0;
    int remembered = 0, added = 0;
    for (int i = 0; i < list.count && added < 5; ++i) {
        const int m = list.entry[i].from, d = list.entry[i].to;
        const int to = target_of(d);
        const int mk = mover_kind(m);
        const bool own_drop = is_drop_from(m);
        if (own_drop && mk == kind_lance && to == remembered) continue;
        if (is_drop_of_kind(p, kind_lance) && enemy_first && kind_at(enemy_first) == kind_pawn &&
            (mk == kind_bishop || mk == kind_rook || mk == kind_horse || mk == kind_dragon))
            continue;
        if (is_drop_of_kind(p, kind_pawn) && enemy_holds_t &&
            (mk == kind_silver || mk == kind_gold || mk == kind_bishop || mk == kind_rook))
            continue;
        if (threat_value(m, d) != 0) continue;
        int h = s + list.entry[i].score - 50;
        if (p.drop && enemy_holds_t) h -= std::max(0, kind_value(mk) - dropped_value);
        if (own_drop) h -= xray_value(side, to, mk);
        if (added >= 3 && h < 15) break;
        if (h < 0) continue;
        movlist_add(m, d, h);
        ++added;
        if (own_drop && mk == kind_pawn && rank_of(to) == (side ? 2 : 8)) remembered = to;
    }
}

// ---- Exchanges and guards -----------------------------------------------------------------

namespace {

// Moves that attack T with a piece which, once it stands on T, also reaches X: the
// recapture on T keeps X guarded. A drop of the kind on T is no use against a pawn.
void cover_square_same_kind(const piece_plan& p, int side, int n) {
    const attack_entries list = attack_moves_to(p.target, side, true);
    const int on_t = piece_at(p.target);
    int added = 0;
    for (int i = 0; i < list.count && added < n; ++i) {
        const int m = list.entry[i].from, d = list.entry[i].to;
        const int code = mover_code(m);
        const int k = kind_of(code);
        const bool promoted_minor = k >= kind_tokin && k <= kind_promoted_silver;
        if (!promoted_minor && kind_of(p.mover) == kind_pawn && is_drop_from(m) &&
            (k & 0x07) == (on_t & 0x07))
            continue;
        const int placed = promotes(d) ? promote_code(code) : code;
        if (!is_board_square(p.x) || !piece_can_reach(placed, p.target, p.x)) continue;
        if (!unthreatened_and_safe(m, d)) continue;
        movlist_add(m, d, p.score);
        ++added;
    }
}

}  // namespace

void answer_exchange(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    cover_square_same_kind(p, side, 5);
    const int x = p.x;
    if (!is_board_square(x) || side_piece_at(x, enemy)) return;
    // In the endgame a minor piece far from the king is left to the exchange.
    const bool far_minor = game_stage == 3 && kind_at(x) <= kind_knight &&
                           file_distance(x, answer_context.answer_king_sq) > 4;
    if (!far_minor) cover_square_weighted(x, side, p.score, 5, count(x, side) < count(x, enemy));
    const int first = first_attacker(x, enemy);
    if (own_piece_on(x) && first && kind_at(first) == kind_at(x))
        movlist_add_promo(x, first, p.score);
}

void answer_guard_attacked_square(int plan) {
    piece_plan p;
    if (!read_plan(plan, p)) return;
    const int side = answering_side(), enemy = enemy_side();
    const int x = p.x, v = p.v;
    if (own_piece_on(x) && own_piece_on(v) &&
        (count(x, enemy) != 0 || (kind_at(v) == kind_silver && count(x, side) != 0)) &&
        targets_of(v).count != 0)
        cover(x, p.score, 5);
    if (p.drop && !drop_kind_on(kind_pawn, p.target, p.score))
        drop_kind_on(kind_lance, p.target, p.score);
    cover(p.target, p.score, 3);
}

}  // namespace quendo
