// The building blocks of the threat answers: drop a pawn in the way, move a threatened piece,
// interpose on a slider's line, cover a square with safe moves, capture the attacker.
//
// They run inside answer_threats and read answer_context: "the side" is the answering side.
// Plans come from a cache and may be stale, so every routine that moves "the piece on the
// square" first checks that the side's own piece stands there, and every line walk ends at
// the first occupied square or the wall.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "movegen/material_tests.h"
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
    return answer_context.answer_side ? sente : gote;
}
int enemy_side() {
    return opponent_of(answering_side());
}

// capture_value of the unpromoted kind.
int kind_value(int kind) {
    return capture_value[kind & 0x0F];
}

// The side's own piece stands on the board square.
bool own_piece_on(int square) {
    return is_board_square(square) && side_piece_at(square, answering_side());
}

// The piece code a move's from names: the board piece, or the piece in the hand slot.
int mover_code(int from) {
    refresh_cur_pointers();
    return (is_board_square(from) || is_hand_slot(from)) ? cur_board[from] : empty_code;
}

// The step from a towards b; a square and itself share no line (the table answers -1 there).
int line_step(int a, int b) {
    return a == b ? no_step : step_between(a, b);
}

// A line step a slider walks: one of the eight unit steps (no knight jump, no "no line").
bool is_line_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 1 || a == 9 || a == 10 || a == 11;
}

// A copy of the move targets of the square: the material tests may refill target_list.
sq_list targets_of(int square, int side) {
    sq_list out;
    move_targets(square, side, out);
    return out;
}

// A copy of the free attacker list of the square for the side.
attack_cell attackers_copy(int square, int side) {
    attack_cell cell;
    const int n = std::min(count(square, side), attack_list_capacity);
    cell.count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) cell.from[i] = static_cast<std::uint8_t>(attacker(square, side, i));
    return cell;
}

// The attack-square list of the side for the square, sorted, copied: the safety and threat
// tests called while walking it may refill attack_move_list. With cheap_first every score is
// first lowered by a quarter of the mover's value, never below 0, so an expensive mover sorts
// last instead of wrapping round to the top.
struct attack_entries {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

attack_entries sorted_attack_moves(int square, int side, bool cheap_first) {
    attack_entries out;
    if (!is_board_square(square)) return out;
    gen_attack_moves(square, side, 0);
    if (cheap_first) {
        for (int i = 0; i < attack_move_list.count; ++i) {
            attack_move_entry& e = attack_move_list.entry[i];
            const int lowered = e.score - kind_value(mover_code(e.from)) / 4;
            e.score = static_cast<std::uint8_t>(std::max(lowered, 0));
        }
    }
    sort_attack_moves();
    out.count = attack_move_list.count;
    for (int i = 0; i < out.count; ++i) out.entry[i] = attack_move_list.entry[i];
    return out;
}

bool unthreatened_and_safe(int from, int to) {
    return threat_value(from, to) == 0 && is_safe_move(from, to);
}

bool is_gold_or_silver_drop(int from) {
    if (!is_drop_from(from)) return false;
    const int kind = kind_of(mover_code(from));
    return kind == kind_gold || kind == kind_silver;
}

// A king-step distance above 4 from both kings (a missing king counts as far away).
bool far_from_both_kings(int square) {
    return distance(square, answer_context.answer_king_sq) > 4 &&
           distance(square, answer_context.answer_enemy_king_sq) > 4;
}

// The safe attacking moves of the list, in order, each with the priority, at most n; drops of
// a gold or silver are left out when skip_gold_silver_drops is set.
void add_unthreatened_safe(int square, int side, int priority, int n, bool skip_gold_silver_drops) {
    const attack_entries list = sorted_attack_moves(square, side, false);
    int added = 0;
    for (int i = 0; i < list.count && added < n; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        if (skip_gold_silver_drops && is_gold_or_silver_drop(from)) continue;
        if (!unthreatened_and_safe(from, to)) continue;
        movlist_add(from, to, priority);
        ++added;
    }
}

// 1 when l lies strictly between a and b on one line.
bool strictly_between(int l, int a, int b) {
    const int step = line_step(a, b);
    if (!is_line_step(step)) return false;
    for (int s = a + step; is_board_square(s) && s != b; s += step)
        if (s == l) return true;
    return false;
}

}  // namespace

void pawn_block_drop(int square, int priority) {
    const int side = answering_side();
    if (!is_board_square(square) || piece_at(square) != empty_code) return;
    const int slot = hand_slot_of(side, kind_pawn);
    if (!slot) return;
    if (!can_place_piece(kind_pawn, square, side)) return;
    if (is_pawn_drop_mate(slot, square)) return;
    if (xray_value(side, square, kind_pawn) <= priority) movlist_add(slot, square, priority);
}

void move_threatened_piece(int square, int priority, int limit) {
    const int side = answering_side(), enemy = enemy_side();
    if (!own_piece_on(square)) return;
    // A pawn a bishop takes with promotion is given up rather than moved.
    if (kind_at(square) == kind_pawn && count(square, enemy) != 0) {
        const int bishop = attacker(square, enemy, 0);
        if (kind_at(bishop) == kind_bishop && promotion_status_at(bishop, square) != 0) return;
    }
    const sq_list targets = targets_of(square, side);
    int added = 0;
    for (int i = 0; i < targets.count && added < limit; ++i) {
        const int d = targets.square[i];
        if (!is_safe_move(square, d)) continue;
        const int r = priority - threat_value(square, d);
        if (r < 0) continue;
        movlist_add_promo(square, d, r);
        ++added;
    }
}

void interpose_slider_lines(int square, int priority, int n) {
    const int side = answering_side(), enemy = enemy_side();
    if (!is_board_square(square) || count(square, enemy) == 0) return;
    const int own_at_square = count(square, side), enemy_at_square = count(square, enemy);
    const attack_cell sliders = attackers_copy(square, enemy);
    for (int a = 0; a < sliders.count; ++a) {
        const int from = sliders.from[a];
        const int slider = piece_at(from);
        if (!is_slider_code(slider) || distance(from, square) <= 1) continue;
        const int step = line_step(from, square);
        if (!is_line_step(step)) continue;
        const bool lance = kind_of(slider) == kind_lance;
        int drop_squares = 0;
        for (int s = from + step; is_board_square(s) && s != square; s += step) {
            if (piece_at(s) != empty_code) break;
            const int own_at_s = count(s, side), enemy_at_s = count(s, enemy);

            // Board moves of the side's pieces that reach s.
            const attack_cell movers = attackers_copy(s, side);
            for (int j = 0; j < movers.count; ++j) {
                const int m = movers.from[j];
                if (j >= 2 && m == movers.from[j - 1]) continue;
                if (m == square) continue;
                const int mk = kind_at(m);
                if (mk == kind_king && full_count(s, enemy) != 0) continue;
                if (lance && mk > kind_gold) continue;
                // Deeper in the tree only a pawn is put on a square the side does not hold.
                if (cur_ply > 0 && own_at_s <= enemy_at_s && mk != kind_pawn) break;
                if (!(cur_ply == 0 && mk == kind_pawn) && !is_safe_move(m, s)) continue;
                int r;
                if (lance && mk > kind_lance) {
                    r = kind_value(kind_lance) - value(piece_at(m)) + priority;
                } else if (enemy_at_square < own_at_square) {
                    r = priority;
                } else {
                    r = priority - value(piece_at(m));
                }
                if (r < 0) continue;
                movlist_add_promo(m, s, r);
            }

            // Drops of a pawn up to a gold.
            int drops = 0;
            for (int k = kind_pawn; k <= kind_gold && drops < n; ++k) {
                const int slot = hand_slot_of(side, k);
                if (!slot || !can_place_piece(k, s, side)) continue;
                if (k == kind_lance) {
                    // A pawn does the lance's job on the square in front of the enemy's camp
                    // edge, and in front of an enemy lance.
                    const bool pawn_rank = rank_of(s) == (side ? 2 : 8);
                    if (pawn_rank && hand_slot_of(side, kind_pawn) && !has_pawn_in_file(s, side))
                        continue;
                    if (can_block_lance_with_pawn(side, s)) continue;
                }
                if (k == kind_pawn && is_pawn_drop_mate(slot, s)) continue;
                int r;
                if (lance && k > kind_lance) {
                    if (game_stage >= 2 && (k == kind_silver || k == kind_gold) &&
                        far_from_both_kings(s))
                        continue;
                    r = kind_value(kind_lance) - kind_value(k) + priority;
                } else if (enemy_at_square > own_at_square) {
                    r = priority - kind_value(k);
                } else {
                    r = priority;
                }
                if (r < 0) continue;
                movlist_add(slot, s, r);
                ++drops;
            }
            if (drops > 0 && ++drop_squares >= 3) break;
        }
    }
}

void pawn_block_slider_lines(int square, int priority) {
    const int side = answering_side(), enemy = enemy_side();
    if (!is_board_square(square) || count(square, side) == 0) return;
    const attack_cell sliders = attackers_copy(square, enemy);
    for (int a = 0; a < sliders.count; ++a) {
        const int from = sliders.from[a];
        if (!is_slider_code(piece_at(from))) continue;
        const int step = line_step(from, square);
        if (!is_line_step(step)) continue;
        for (int s = from + step; is_board_square(s) && s != square; s += step) {
            if (piece_at(s) != empty_code) break;
            if (count(s, side) == 0) continue;
            pawn_block_drop(s, priority);
            const int first = attacker(s, side, 0);
            if (count(s, side) > 1 && kind_at(first) == kind_pawn)
                movlist_add_promo(first, s, priority);
        }
    }
}

void move_own_piece_safely(int square, int priority) {
    const int side = answering_side();
    if (!own_piece_on(square)) return;
    const int limit = cur_ply == 0 ? 5 : 4;
    const sq_list targets = targets_of(square, side);
    int added = 0;
    for (int i = 0; i < targets.count && added < limit; ++i) {
        const int d = targets.square[i];
        if (!is_safe_move(square, d) || threat_value(square, d) > priority) continue;
        movlist_add_promo(square, d, priority);
        ++added;
    }
}

void move_piece_off_line(int square, int priority, int line_a, int line_b) {
    const int side = answering_side();
    if (!own_piece_on(square)) return;
    const int line = line_step(line_b, line_a);
    const sq_list targets = targets_of(square, side);
    int added = 0;
    for (int i = 0; i < targets.count && (cur_ply == 0 || added < 6); ++i) {
        const int d = targets.square[i];
        if (!is_safe_move(square, d)) continue;
        const int r = priority - threat_value(square, d);
        if (r < 0) continue;
        const int step = line_step(square, d);
        // Along the line the piece still blocks it, unless another own piece holds d too.
        if (count(d, side) <= 1 && (step == line || step == -line)) continue;
        movlist_add_promo(square, d, r);
        ++added;
    }
}

void move_piece_off_direction(int square, int priority, int direction_square) {
    const int side = answering_side();
    if (!own_piece_on(square)) return;
    const int limit = cur_ply == 0 ? 5 : 4;
    const bool pawn = kind_at(square) == kind_pawn;
    const int away = line_step(square, direction_square);
    const sq_list targets = targets_of(square, side);
    int added = 0;
    for (int i = 0; i < targets.count && added < limit; ++i) {
        const int d = targets.square[i];
        const bool qualifies =
            pawn || (is_safe_move(square, d) && threat_value(square, d) <= priority);
        if (!qualifies || line_step(square, d) == away) continue;
        movlist_add_promo(square, d, priority);
        ++added;
    }
}

void capture_attacker_on(int square, int priority) {
    // A stale plan can name a square the side's own piece has since taken: no move goes there.
    if (!is_board_square(square) || side_piece_at(square, answering_side())) return;
    const attack_cell movers = attackers_copy(square, answering_side());
    for (int i = 0; i < movers.count; ++i) {
        const int m = movers.from[i];
        if (is_safe_move(m, square)) movlist_add_promo(m, square, priority);
    }
}

void cover_square_weighted(int square, int side, int priority, int limit, bool cheap_first) {
    side = side ? sente : gote;
    const attack_entries list = sorted_attack_moves(square, side, cheap_first);
    int added = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        if (!unthreatened_and_safe(from, to)) continue;
        const int code = mover_code(from);
        const int p = cheap_first ? std::max(priority - kind_value(code) / 4, 0) : priority;
        if (!is_drop_from(from)) {
            movlist_add(from, to, p);
        } else {
            const int r = p - xray_value(side, target_of(to), kind_of(code));
            if (r <= 0) continue;
            movlist_add(from, to, r);
        }
        ++added;
    }
}

void cover_square_avoid_far_golds(int square, int side, int priority, int limit) {
    if (!is_board_square(square)) return;
    bool far = false;
    if (game_stage == 3) {
        const int code = piece_at(square);
        far = ((code & 0x0F) <= 3 && file_distance(square, answer_context.answer_king_sq) > 4) ||
              ((code & 0x07) <= 3 && far_from_both_kings(square));
    }
    add_unthreatened_safe(square, side ? sente : gote, priority, limit, far);
}

void cover_square_far_rule(int square, int side, int priority, int limit, int far_square) {
    if (!is_board_square(square)) return;
    const bool far =
        game_stage == 3 && file_distance(answer_context.answer_king_sq, far_square) > 4;
    add_unthreatened_safe(square, side ? sente : gote, priority, limit, far);
}

void cover_square_limited(int square, int side, int priority, int limit) {
    side = side ? sente : gote;
    const attack_entries list = sorted_attack_moves(square, side, false);
    int added = 0, rook_drops = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        const int t = target_of(to);
        if (game_stage == 3 && is_gold_or_silver_drop(from) &&
            distance(t, answer_context.answer_king_sq) >= 5)
            continue;
        if (!unthreatened_and_safe(from, to)) continue;
        // A rook dropped into the own camp defends but attacks nothing: two are enough deeper
        // in the tree.
        const bool camp_rook = is_drop_from(from) && kind_of(mover_code(from)) == kind_rook &&
                               (side ? rank_of(t) >= 7 : rank_of(t) <= 3);
        if (camp_rook && search_depth >= 3 && rook_drops >= 2) continue;
        movlist_add(from, to, priority);
        ++added;
        if (camp_rook) ++rook_drops;
    }
}

void cover_empty_square(int square, int priority) {
    const int side = answering_side(), enemy = enemy_side();
    if (!is_board_square(square) || piece_at(square) != empty_code) return;
    // A square an enemy pawn covers is not worth defending with a piece.
    if (count(square, enemy) != 0 && kind_at(attacker(square, enemy, 0)) == kind_pawn) return;
    int n = 3;
    if (cur_ply == 0 || game_stage < 2)
        n = 5;
    else if (cur_ply == 1)
        n = 4;
    cover_square_weighted(square, side, priority, n, count(square, side) < count(square, enemy));
}

void move_piece_front_back_rule(int square, int priority) {
    const int side = answering_side(), enemy = enemy_side();
    if (!own_piece_on(square)) return;
    const int front = square - answer_context.answer_back_step;
    const int behind = square + answer_context.answer_back_step;
    // A step back only pays when a pawn can then be dropped on the square in front (the same
    // file as the piece's own).
    const bool pawn_drop_possible =
        hand_slot_of(side, kind_pawn) != 0 && !has_pawn_in_file(square, side);
    const sq_list targets = targets_of(square, side);
    int added = 0;
    for (int i = 0; i < targets.count && (cur_ply == 0 || added < 6); ++i) {
        const int d = targets.square[i];
        if (d == front && count(front, enemy) < count(front, side)) continue;
        if (d == behind && !pawn_drop_possible) continue;
        if (!is_safe_move(square, d)) continue;
        const int r = priority - threat_value(square, d);
        if (r < 0) continue;
        movlist_add_promo(square, d, r);
        ++added;
    }
}

void cover_with_capture_value(int square, int side, int base, int floor, int limit,
                              int pinned_square, int line_square) {
    side = side ? sente : gote;
    base &= 0xFF;
    const attack_entries list = sorted_attack_moves(square, side, false);
    int added = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        const int t = target_of(to);
        if (-threat_value(from, to) < floor) continue;
        const int gain = exchange_gain(from, to);
        if (gain < floor) continue;
        if (is_drop_from(from)) {
            const int code = mover_code(from);
            if (line_step(t, pinned_square) == line_step(square, pinned_square)) continue;
            if (is_slider_code(code) && strictly_between(line_square, t, square)) continue;
            if (game_stage == 3 && (kind_of(code) == kind_gold || kind_of(code) == kind_silver) &&
                far_from_both_kings(t))
                continue;
        }
        movlist_add(from, to, std::max(0, base + gain));
        ++added;
    }
}

}  // namespace quendo
