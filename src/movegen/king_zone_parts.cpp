// The parts of the king-zone attack: line stacking and file attacks, slider cuts, knight
// approaches, the back-rank attack and the capture of the king's guards.
//
// Every part reads king_zone_target of the most recent gen_king_zone_attack call (or of a
// caller that set it) and the side's checks in saved_check_moves. Offsets are written for
// sente attacking gote's king, whose "front" is rank + 1; for gote every offset is negated
// through fwd(). Every computed square is tested with is_board_square before any board, map
// or step-table read, so a hand-slot index (100 and above) is never touched.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/king_zone_attack.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"

namespace quendo {

namespace {

constexpr int part_priority = 50;
constexpr int knight_priority = 10;

int attacker_index() {
    return king_zone_target.attacker_index;
}
int defender_index() {
    return king_zone_target.defender_index;
}
int attacker_side() {
    return side_of_index(attacker_index());
}
int defender_side() {
    return side_of_index(defender_index());
}
int king_square() {
    return king_zone_target.defended_king_sq;
}

// The offset as seen by the attacker: negated when gote attacks.
int fwd(int offset) {
    return attacker_index() ? offset : -offset;
}

int own_count(int square) {
    return is_board_square(square) ? attack_map.free.count(square, attacker_index()) : 0;
}
int enemy_count(int square) {
    return is_board_square(square) ? attack_map.free.count(square, defender_index()) : 0;
}
int own_first_attacker(int square) {
    return is_board_square(square) ? attack_map.free.first(square, attacker_index()) : 0;
}
int enemy_first_attacker(int square) {
    return is_board_square(square) ? attack_map.free.first(square, defender_index()) : 0;
}

bool empty_at(int square) {
    return is_board_square(square) && cur_board[square] == empty_code;
}
// Anything but an empty board square: a piece, the wall or an index off the board.
bool occupied_at(int square) {
    return !empty_at(square);
}
int kind_at(int square) {
    return is_board_square(square) ? kind_of(cur_board[square]) : 0;
}
bool own_piece_at(int square) {
    return is_board_square(square) && is_side_piece(cur_board[square], attacker_side());
}
bool enemy_piece_at(int square) {
    return is_board_square(square) && is_side_piece(cur_board[square], defender_side());
}
bool enemy_pawn_at(int square) {
    return enemy_piece_at(square) && kind_at(square) == kind_pawn;
}

bool is_rook_kind(int kind) {
    return kind == kind_rook || kind == kind_dragon;
}
bool is_bishop_kind(int kind) {
    return kind == kind_bishop || kind == kind_horse;
}
bool is_orthogonal(int step) {
    return step == 1 || step == -1 || step == 10 || step == -10;
}
bool is_diagonal(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}

// The hand slot of the attacker's piece of that kind, 0 when it holds none.
int own_hand_slot(int kind) {
    const int i = attacker_index();
    return hand_count(i, kind) ? hand_slot(i, kind) : 0;
}

// The rank test "at least r" of the sente attacker, reflected for gote.
bool rank_at_least(int square, int r) {
    return attacker_index() ? rank_of(square) >= r : rank_of(square) <= 10 - r;
}
bool rank_at_most(int square, int r) {
    return attacker_index() ? rank_of(square) <= r : rank_of(square) >= 10 - r;
}
// File tests of the sente attacker, reflected for gote.
bool file_above(int square, int f) {
    return attacker_index() ? file_of(square) > f : file_of(square) < 10 - f;
}
bool file_below(int square, int f) {
    return attacker_index() ? file_of(square) < f : file_of(square) > 10 - f;
}

// The to byte movlist_add_promo would add for the board move.
int promo_to(int from, int to) {
    return promotion_status_at(from, to) ? to | promote_flag : to;
}

bool is_check(int from, int to) {
    return saved_check_moves.contains(from, to);
}

// The side's attackers of a board square in list order (duplicates kept), copied out.
sq_list own_attackers(int square) {
    sq_list out;
    const int n = own_count(square);
    for (int i = 0; i < n; ++i) out.push(attack_map.free.attacker(square, attacker_index(), i));
    return out;
}

// The move targets of the piece on the square, copied out of the shared target list.
sq_list targets_of(int square) {
    list_move_targets(square, attacker_side());
    return target_list;
}

// Moves to Q, with the promotion the adder picks, of each of the side's rooks and dragons
// (bishops and horses when `diagonal`) that attack Q and pass `keep`.
template <class Keep>
void sliders_to(int q, bool diagonal, Keep keep) {
    const sq_list attackers = own_attackers(q);
    for (int i = 0; i < attackers.count; ++i) {
        const int r = attackers.square[i];
        const int kind = kind_at(r);
        if (!own_piece_at(r) || !(diagonal ? is_bishop_kind(kind) : is_rook_kind(kind))) continue;
        if (keep(r)) movlist_add_promo(r, q, part_priority);
    }
}

// One walk of the file attack from G by `step`: rook and dragon moves onto each empty square
// from other files, and a lance drop where the square beyond is held or watched by the
// defender. `forward` walks toward the king and stops short of the attacker's third rank.
// true when a lance drop was proposed.
bool file_walk(int g, int step, bool forward) {
    bool lance_dropped = false;
    for (int q = g + step; empty_at(q); q += step) {
        if (forward && !rank_at_least(q, 3)) break;
        sliders_to(q, false, [q](int r) { return file_of(r) != file_of(q); });
        if (enemy_count(q) > 1) break;
        const int lance = own_hand_slot(kind_lance);
        const int beyond = q + fwd(1);
        if (lance && (occupied_at(beyond) || enemy_count(beyond) != 0)) {
            movlist_add_replace(lance, q, part_priority);
            lance_dropped = true;
        }
    }
    return lance_dropped;
}

// The walk behind the line attacker F, from F + h outward: the last square the defender does
// not watch gets a drop of the line's kind and the side's other sliders of that kind.
void stack_walk(int f, int h, bool diagonal) {
    const int drop_kind = diagonal ? kind_bishop : kind_rook;
    int q = f + h;
    while (is_board_square(q) && enemy_count(q) == 0) {
        const int beyond = q + h;
        if (occupied_at(beyond) || enemy_count(beyond) != 0) {
            if (const int slot = own_hand_slot(drop_kind))
                movlist_add_replace(slot, q, part_priority);
            sliders_to(q, diagonal, [f, q, h](int r) { return r != f && step_between(q, r) != h; });
        }
        q += h;
        if (occupied_at(q)) {
            if (!diagonal) kzone_step_off_line(attacker_side(), q, f, h);
            return;
        }
    }
}

}  // namespace

void kzone_file_attack(int /*side*/, int king) {
    if (!is_board_square(king)) return;
    for (int step : king_scan_steps) {
        const int next = king + fwd(step);
        if (!is_board_square(next) ||
            (attacker_index() ? rank_of(next) <= rank_of(king) : rank_of(next) >= rank_of(king)))
            continue;
        const sq_list attackers = own_attackers(next);
        for (int i = 0; i < attackers.count; ++i) {
            int g = attackers.square[i];
            if (i > 0 && g == attackers.square[i - 1]) continue;
            if (!own_piece_at(g) || step_between(next, g) != fwd(1)) continue;
            const int kind = kind_at(g);
            if (kind == kind_knight || kind == kind_bishop || kind == kind_king) continue;
            if ((kind == kind_lance || kind == kind_rook) && enemy_pawn_at(g - fwd(1))) continue;
            const int behind = own_first_attacker(g);
            const int behind_kind = kind_at(behind);
            if (own_piece_at(behind) && (behind_kind == kind_lance || is_rook_kind(behind_kind)))
                g = behind;
            if (empty_at(g + fwd(1)) && file_walk(g, fwd(1), false)) continue;
            file_walk(g, fwd(-1), true);
        }
    }
}

void kzone_stack_lines(int /*side*/, int king) {
    if (!is_board_square(king)) return;
    for (int step : king_scan_steps) {
        const int next = king + fwd(step);
        if (!is_board_square(next) || own_count(next) == 0) continue;
        const sq_list attackers = own_attackers(next);
        for (int i = 0; i < attackers.count; ++i) {
            const int f = attackers.square[i];
            if (!own_piece_at(f)) continue;
            const int h = step_between(next, f);
            const int kind = kind_at(f);
            if ((kind == kind_lance || is_rook_kind(kind)) && is_orthogonal(h)) {
                if (occupied_at(f + h))
                    kzone_step_off_line(attacker_side(), f + h, f, h);
                else
                    stack_walk(f, h, false);
            } else if (is_bishop_kind(kind) && is_diagonal(h) && empty_at(f + h)) {
                stack_walk(f, h, true);
            }
        }
    }
}

void kzone_step_off_line(int /*side*/, int square, int slider, int step) {
    if (!own_piece_at(square)) return;
    const sq_list attackers = own_attackers(square);
    const bool king_moves = kind_at(square) == kind_king;
    const sq_list targets = targets_of(square);
    for (int i = 0; i < attackers.count; ++i) {
        const int r = attackers.square[i];
        if (r == slider || !own_piece_at(r) || !is_rook_kind(kind_at(r))) continue;
        if (step_between(square, r) != step) continue;
        for (int j = 0; j < targets.count; ++j) {
            const int t = targets.square[j];
            const int dir = step_between(r, t);
            if (dir == step || dir == -step) continue;
            if (king_moves && attack_map.full.count(t, defender_index()) != 0) continue;
            movlist_add_promo(square, t, part_priority);
        }
    }
}

void kzone_cut_slider_guard(int side, int centre) {
    const int pawn = own_hand_slot(kind_pawn);
    const int lance = own_hand_slot(kind_lance);
    const int knight = own_hand_slot(kind_knight);
    if (!(pawn || lance || knight) || !is_board_square(centre)) return;
    const int king = king_square();
    for (int step : king_scan_steps) {
        const int next = centre + fwd(step);
        if (!is_board_square(next)) continue;
        const int n = enemy_count(next);
        for (int i = 0; i < n; ++i) {
            const int a = attack_map.free.attacker(next, defender_index(), i);
            if (!enemy_piece_at(a) || !is_slider_code(cur_board[a])) continue;
            const int g = step_between(next, a);
            if (!is_orthogonal(g) && !is_diagonal(g)) continue;
            for (int q = next + g; empty_at(q); q += g) {
                if (own_count(q) == 0) continue;
                if (pawn && can_place_piece(kind_pawn, q, side) && q != king + fwd(1))
                    movlist_add(pawn, q, knight_priority);
                if (lance && can_place_piece(kind_lance, q, side)) {
                    // A pawn does the lance's work on the second rank.
                    const bool pawn_would_do = rank_of(q) == (attacker_index() ? 2 : 8) && pawn &&
                                               !has_pawn_in_file(q, side);
                    int up = q - fwd(1);
                    while (empty_at(up)) up -= fwd(1);
                    if (!pawn_would_do && up != king) movlist_add(lance, q, knight_priority);
                }
                if (knight && can_place_piece(kind_knight, q, side) &&
                    !(cur_ply == 0 && is_check(knight, q)))
                    movlist_add(knight, q, knight_priority);
            }
        }
    }
}

void kzone_knight_approach(int /*side*/) {
    const int king = king_square();
    if (!is_board_square(king) || !rank_at_most(king, 5)) return;
    kzone_knight_to_square(king + fwd(4));
    if (file_above(king, 2)) kzone_knight_to_square(king - fwd(16));
    if (file_below(king, 8)) kzone_knight_to_square(king + fwd(24));
}

void kzone_knight_to_square(int square) {
    if (!empty_at(square)) return;
    const int theirs = enemy_count(square);
    if (own_count(square) < theirs) {
        if (theirs != 1 || threat_value(enemy_first_attacker(square), square) < 1) return;
    }
    const int first = enemy_first_attacker(square);
    if (theirs != 0 && kind_at(first) == kind_pawn) {
        const sq_list attackers = own_attackers(square);
        bool knight_there = false;
        for (int i = 0; i < attackers.count; ++i)
            knight_there = knight_there || kind_at(attackers.square[i]) == kind_knight;
        if (!knight_there) return;
    }
    if (const int knight = own_hand_slot(kind_knight))
        movlist_add_replace(knight, square, knight_priority);
    const int own = own_first_attacker(square);
    if (own_piece_at(own) && kind_at(own) == kind_knight)
        movlist_add_replace(own, square, knight_priority);
}

void kzone_clear_knight_squares(int side) {
    const int king = king_square();
    if (!is_board_square(king) || !rank_at_most(king, 7)) return;
    if (!file_above(king, 8)) kzone_vacate_knight_square(side, king + fwd(12));
    if (file_above(king, 1)) kzone_vacate_knight_square(side, king - fwd(8));
}

void kzone_vacate_knight_square(int /*side*/, int square) {
    if (!own_piece_at(square) || enemy_count(square) != 0) return;
    if (kind_at(own_first_attacker(square)) != kind_knight && !own_hand_slot(kind_knight)) return;
    const sq_list targets = targets_of(square);
    int added = 0;
    for (int j = 0; j < targets.count && added < 2; ++j) {
        const int t = targets.square[j];
        if (enemy_count(t) != 0 || is_check(square, promo_to(square, t))) continue;
        movlist_add_promo(square, t, knight_priority);
        ++added;
    }
}

void kzone_back_rank_attack(int side) {
    const int king = king_square();
    if (!is_board_square(king) || rank_of(king) != (attacker_index() ? 1 : 9)) return;
    int added = 0;
    for (int offset : {2, 12, -8}) {
        const int square = king + fwd(offset);
        if (!is_board_square(square)) continue;
        if (enemy_pawn_at(square) && own_count(square) + 1 < enemy_count(square)) continue;
        gen_attack_moves(square, side, 0);
        sort_attack_moves();
        const attack_move_snapshot list;
        for (int i = 0; i < list.count; ++i) {
            const attack_move_entry& e = list.entry[i];
            const int to = target_of(e.to);
            if (is_check(e.from, e.to) || !is_board_square(to)) continue;
            if (is_drop_from(e.from)) {
                if (!is_hand_slot(e.from)) continue;
                const int kind = kind_of(cur_board[e.from]);
                if (kind == kind_lance && faces_enemy_edge_lance(side, to)) continue;
                // A rook drop only onto the king's file square, and only while the defender
                // leaves that square alone.
                if (kind == kind_rook &&
                    (faces_enemy_edge_lance(side, to) || enemy_count(square) != 0 ||
                     file_of(square) != file_of(king)))
                    continue;
                if (kind == kind_bishop && corner_pawn_drop_threat(side, to)) continue;
            } else {
                if (!is_board_square(e.from)) continue;
                const int piece = cur_board[e.from];
                const int kind = kind_of(piece);
                if ((kind == kind_pawn || kind == kind_bishop || kind == kind_rook) &&
                    !promotes(e.to) && promotion_status_nodrop(e.from, to, piece) != 0)
                    continue;
                if (distance_table[e.from][king] <= 2) continue;
            }
            if (e.score < 50) continue;
            const int t = e.score - threat_value(e.from, e.to);
            if (t < 50 || kzone_drop_line_limit(e.from, e.to, square) == 1) continue;
            movlist_add_replace(e.from, e.to, t - 42);
            if (++added == 3) return;
        }
    }
}

void kzone_capture_guards(int /*side*/) {
    for (int slot = slot_range[kind_rook].last; slot >= slot_range[kind_silver].first; --slot) {
        const int square = cur_piece_list[slot];
        if (!enemy_piece_at(square) || own_count(square) == 0) continue;
        const sq_list attackers = own_attackers(square);
        for (int i = 0; i < attackers.count; ++i) {
            const int a = attackers.square[i];
            if ((i > 0 && a == attackers.square[i - 1]) || (i > 1 && a == attackers.square[i - 2]))
                continue;
            if (!own_piece_at(a)) continue;
            const int piece = cur_board[a];
            int to = square;
            if (is_king(piece)) {
                if (attack_map.full.count(square, defender_index()) != 0) continue;
            } else if (promotion_status_nodrop(a, square, piece) != 0) {
                to |= promote_flag;
            }
            if (is_check(a, to)) continue;
            movlist_add_replace(a, to, capture_value[kind_at(square)]);
            break;
        }
    }
}

}  // namespace quendo
