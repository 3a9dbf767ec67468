// King-guard rules near the king and along the lines into it: piling onto an overloaded
// defender's second duty, knight-check squares and the square in front of the king, blocks
// on slider lines aimed at the king's neighbours, rook files leading into the camp, covers of
// attacked neighbours, and interpositions on the squares enemy sliders can reach.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/guard_measures.h"
#include "movegen/king_guard.h"
#include "movegen/king_guard_support.h"
#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using namespace guard_support;

bool enemy_holds(int kind) {
    return hand_count(guard_context.guard_enemy_index, kind) != 0;
}

bool own_holds(int kind) {
    return hand_count(guard_context.guard_index, kind) != 0;
}

bool enemy_piece_at(int square) {
    return is_board_square(square) &&
           is_side_piece(cur_board[square], guard_context.guard_enemy_side);
}

int own_first_attacker(int square) {
    return attack_map.free.first(square, guard_context.guard_index);
}

bool is_rook_kind(int kind) {
    return kind == kind_rook || kind == kind_dragon;
}

bool is_bishop_kind(int kind) {
    return kind == kind_bishop || kind == kind_horse;
}

// The unit step from one square towards another on a file, rank or diagonal; 0 off a line.
int line_step(int from, int to) {
    const int df = file_of(to) - file_of(from);
    const int dr = rank_of(to) - rank_of(from);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr)) return 0;
    return 10 * ((df > 0) - (df < 0)) + (dr > 0) - (dr < 0);
}

// The attack-square generator's list for the side onto the square, sorted, copied out: the
// adders and threat tests called while it is read may refill the shared list.
attack_move_list_t attack_moves_onto(int square) {
    gen_attack_moves(square, guard_context.guard_side, 0);
    sort_attack_moves();
    return attack_move_list;
}

// The kind a move entry moves: the piece on its board square or in its hand slot.
int mover_kind(int from) {
    return from > 0 && from < board_bytes ? kind_of(cur_board[from]) : 0;
}

// The target of the board move, with the promotion bit when the piece may promote there.
int with_promotion(int from, int to) {
    return promotion_status_at(from, to) ? to | promote_flag : to;
}

// The side's pawn drop onto the square when a pawn may stand there and does not mate.
bool pawn_drop_allowed(int square) {
    const int pawn = own_pawn_slot();
    return pawn != 0 && empty_at(square) &&
           can_place_piece(kind_pawn, square, guard_context.guard_side) &&
           !is_pawn_drop_mate(pawn, square);
}

int cover_limit() {
    return cur_ply == 0 ? 3 : cur_ply == 1 ? 2 : 1;
}

// Blocks the line of the enemy bishop or horse that attacks the square first: walking from
// the slider towards the square over empty squares, the first one the side attacks where its
// pawn may be dropped gets the drop.
void pawn_block_bishop_attacker(int square) {
    const int pawn = own_pawn_slot();
    if (pawn == 0) return;
    const int a = first_enemy_attacker(square);
    const int dir = is_board_square(a) ? line_step(a, square) : 0;
    if (dir == 0) return;
    for (int g = a + dir; g != square && empty_at(g); g += dir) {
        if (own_count(g) == 0 || !pawn_drop_allowed(g)) continue;
        movlist_add(pawn, g, 15);
        return;
    }
}

// B is the side's piece that an enemy rook's file meets first on its way (step d) into the
// side's camp. When the side's own unpromoted rook stands behind B, a pawn dropped between
// them (or, when B is a bishop or horse that may leave the file, beyond the rook) keeps the
// file shut once B moves. 1 when a drop was added.
int rook_line_pawn_drop(int b, int d) {
    const int pawn = own_pawn_slot();
    if (cur_ply != 0 || pawn == 0) return 0;
    const int side = guard_context.guard_side;
    const int c = b + d;
    int r = c;
    while (empty_at(r)) r += d;
    if (!own_piece_at(r) || kind_at(r) != kind_rook) return 0;
    if (has_pawn_in_file(c, side)) return 0;
    if (empty_at(c)) {
        if (!can_place_piece(kind_pawn, c, side)) return 0;
        movlist_add(pawn, c, 10);
        return 1;
    }
    const int beyond = r + d;
    if (is_bishop_kind(kind_at(b)) && empty_at(beyond) &&
        can_place_piece(kind_pawn, beyond, side)) {
        movlist_add(pawn, beyond, 10);
        return 1;
    }
    return 0;
}

void guard_cover_square(int square, int priority, int n) {
    const attack_move_list_t list = attack_moves_onto(square);
    int added = 0;
    for (int i = 0; i < list.count && added < n; ++i) {
        const attack_move_entry& e = list.entry[i];
        if (e.score <= 49) continue;
        const int d = target_of(e.to);
        if (enemy_count(d) != 0) {
            // Onto a square the enemy holds only when the side wins the exchange there.
            if (own_count(d) == 0) continue;
            if (is_board_square(e.from) && own_count(d) <= 1) continue;
            if (mover_kind(e.from) != kind_pawn && kind_at(first_enemy_attacker(d)) == kind_pawn)
                continue;
        }
        movlist_add_replace(e.from, e.to, priority);
        ++added;
    }
}

void guard_knight_check_square(int square) {
    if (!is_board_square(square) || enemy_piece_at(square)) return;
    if (empty_at(square) && own_count(square) == 0 && enemy_holds(kind_knight)) {
        guard_cover_square(square, 10, cover_limit());
        return;
    }
    const int a = first_enemy_attacker(square);
    if (enemy_count(square) != 0 && own_count(square) == 0 && kind_at(a) == kind_knight)
        guard_cover_square(square, 10, cover_limit());
}

}  // namespace

int enemy_rook_on_file_of(int square) {
    if (!is_board_square(square)) return 0;
    const int index = guard_context.guard_enemy_index;
    for (int i = 0; i < attack_map.free.count(square, index); ++i) {
        const int a = attack_map.free.attacker(square, index, i);
        if (is_board_square(a) && file_of(a) == file_of(square) && is_rook_kind(kind_at(a)) &&
            enemy_piece_at(a))
            return a;
    }
    return 0;
}

void guard_pile_on_forked_target() {
    const int side = guard_context.guard_side;
    for (int slot = 1; slot <= 34; ++slot) {
        const int s = cur_piece_list[slot];
        if (!enemy_piece_at(s) || own_count(s) == 0 || enemy_count(s) != 0) continue;
        // The side's first attacker of the loose piece also defends something: taking would
        // give that up. More guards on the second square free the attacker.
        const int m = own_first_attacker(s);
        if (!own_piece_at(m) || threat_gain_direct(m, s, 0) <= 0) continue;
        const int t2 = threat_square;
        if (!is_board_square(t2)) continue;
        const int a2 = first_enemy_attacker(t2);
        if (!enemy_piece_at(a2)) continue;
        const int e = std::min(capture_value[kind_at(s)], capture_value[kind_at(a2)]);
        if (e >= best_gain / 4) add_safe_moves_to(t2, side, std::min(e, 254), 3);
    }
}

void guard_knight_and_front() {
    const int level = std::clamp(search_level, 0, 7);
    if (search_depth > guard_depth_table[level] + 1) return;
    const int side = guard_context.guard_side;
    const int index = guard_context.guard_index;
    const int k = guard_context.guard_king_sq;
    if (k == 0) return;
    const int front = front_step();
    // The two squares from which an enemy knight would check.
    guard_knight_check_square(step_from(k, 2 * front - 10));
    guard_knight_check_square(step_from(k, 2 * front + 10));

    // A pawn in front of the king, against an enemy pawn drop there or a line up the file.
    const int pawn = own_pawn_slot();
    const int f1 = k + front;
    if (empty_at(f1) && pawn != 0 && can_place_piece(kind_pawn, f1, side)) {
        const int f2 = k + 2 * front;
        if (enemy_holds(kind_pawn) && enemy_count(f1) >= own_count(f1) &&
            !has_pawn_in_file(f1, guard_context.guard_enemy_side)) {
            movlist_add_replace(pawn, f1, 5);
        } else if (empty_at(f2) &&
                   (enemy_holds(kind_lance) || enemy_holds(kind_rook) || own_count(f2) == 0)) {
            movlist_add_replace(pawn, f1, 5);
        }
    }

    // Weak neighbours, while the enemy holds something besides pawns to drop on them.
    const int enemy = guard_context.guard_enemy_index;
    if (hand_total(enemy) == hand_count(enemy, kind_pawn)) return;
    const int n = cover_limit();
    for (int i = 0; i < 8; ++i) {
        const int q = k + king_scan_steps[i];
        if (!empty_at(q) || enemy_count(q) == 0) continue;
        const int limit =
            enemy_count(q) >= 2 || threat_value(own_first_attacker(q), q) > 10 ? 2 : 1;
        if (own_count(q) > limit) continue;
        if (i % 2 == 0) {
            if (!enemy_holds(kind_gold) && !enemy_holds(kind_rook)) continue;
            if (guard_context.guard_free_neighbours <= 1 && own_count(q) == enemy_count(q)) {
                for (int kind : {kind_pawn, kind_lance, kind_knight}) {
                    if (!own_holds(kind) || !can_place_piece(kind, q, side)) continue;
                    const int from = hand_slot(index, kind);
                    if (kind == kind_pawn && is_pawn_drop_mate(from, q)) continue;
                    movlist_add(from, q, 5);
                }
            }
        }
        guard_cover_square(q, 30, n);
        if (is_bishop_kind(kind_at(first_enemy_attacker(q)))) pawn_block_bishop_attacker(q);
    }
}

void guard_block_attack_lines() {
    const int ply = cur_ply;
    const int side = guard_context.guard_side;
    const int index = guard_context.guard_index;
    const int k = guard_context.guard_king_sq;
    if (k == 0 || ply > 3 || (ply > 0 && sum_attacks_around(k, side) < 3)) return;
    int p = 3;
    if (game_stage == 2) p = 8;
    if (game_stage == 3) {
        if (ply > 2) return;
        p = guard_context.guard_free_neighbours <= 1 ? 15 : 10;
    }
    const int pawn = own_pawn_slot();
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!is_board_square(n) || enemy_count(n) == 0) continue;
        const int a = first_enemy_attacker(n);
        if (!enemy_piece_at(a)) continue;
        // The line to block: from the neighbour to the slider hitting it, or from an enemy
        // pawn to the lance or rook backing it up.
        int start = n;
        int slider = a;
        if (!is_slider_code(cur_board[a])) {
            if (kind_at(a) != kind_pawn || enemy_count(a) == 0) continue;
            const int backer = first_enemy_attacker(a);
            const int bk = kind_at(backer);
            if (bk != kind_lance && !is_rook_kind(bk)) continue;
            start = a;
            slider = backer;
        }
        const int line = kind_at(slider);
        const int dir = line_step(start, slider);
        if (dir == 0) continue;
        int g = start;
        while (g != slider && is_board_square(g) && !empty_at(g)) g += dir;
        for (; g != slider && empty_at(g); g += dir) {
            if (own_count(g) == 0) continue;
            if (dir != 1 && dir != -1 && (file_of(g) == 1 || file_of(g) == 9)) continue;
            if (pawn != 0 && can_place_piece(kind_pawn, g, side)) {
                movlist_add_replace(pawn, g, p);
                if (ply > 0) break;
                continue;
            }
            const int first = own_first_attacker(g);
            if (own_piece_at(first) && kind_at(first) == kind_pawn &&
                !(step == front_step() && is_rook_kind(line)))
                movlist_add_promo(first, g, p);
            const int last_kind = line == kind_lance ? kind_knight : kind_gold;
            for (int kind = kind_lance; kind <= last_kind; ++kind) {
                if (!own_holds(kind) || !can_place_piece(kind, g, side)) continue;
                if (kind_at(first_enemy_attacker(g)) == kind_pawn) continue;
                movlist_add_replace(hand_slot(index, kind), g, p);
                if (kind >= kind_knight || ply > 2) break;
            }
        }
    }
}

void guard_rook_file_entry() {
    const int d = -front_step();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = cur_piece_list[slot];
        if (!enemy_piece_at(r)) continue;
        int b = r + d;
        while (empty_at(b)) b += d;
        if (!is_board_square(b) || kind_at(b) == kind_pawn) continue;
        if (own_piece_at(b)) {
            if (rook_line_pawn_drop(b, d)) return;
            continue;
        }
        // An enemy piece in front of the rook: an own rook may take the file behind it.
        for (int s = b + d; is_board_square(s) && !own_piece_at(s); s += d) {
            if (enemy_count(s) == 0) {
                const int index = guard_context.guard_index;
                for (int i = 0; i < own_count(s); ++i) {
                    const int m = attack_map.free.attacker(s, index, i);
                    if (!own_piece_at(m) || kind_at(m) != kind_rook) continue;
                    movlist_add(m, s, 20);
                    return;
                }
            }
            if (enemy_piece_at(s)) break;
        }
    }
}

void guard_cover_attacked_neighbours() {
    const int k = guard_context.guard_king_sq;
    if (k == 0 || cur_ply != 0 || best_gain > 35 || recapture_square != 0) return;
    const int enemy = guard_context.guard_enemy_index;
    for (int step : king_scan_steps) {
        const int n = k + step;
        // The king holds every neighbour, so the enemy count reaching it means an attack.
        if (!is_board_square(n) || enemy_count(n) < own_count(n)) continue;
        int p = 5;
        for (int i = 0; i < enemy_count(n); ++i)
            if (is_rook_kind(kind_at(attack_map.free.attacker(n, enemy, i)))) p = 10;
        const attack_move_list_t list = attack_moves_onto(n);
        int added = 0;
        for (int i = 0; i < list.count && added < 3; ++i) {
            if (list.entry[i].score < 50) continue;
            movlist_add_replace(list.entry[i].from, list.entry[i].to, p);
            ++added;
        }
    }
}

void guard_slider_interpositions() {
    const int ply = cur_ply;
    if (ply == 0) {
        if (best_gain >= 16) return;
    } else if (search_depth <= 1) {
        if (best_gain >= 11) return;
    } else if (search_depth == 2 && game_stage <= 1) {
        if (best_gain >= 6) return;
    } else {
        return;
    }
    const int side = guard_context.guard_side;
    const int pawn = own_pawn_slot();
    for (int slot = 35; slot <= 38; ++slot) {
        const int sq = cur_piece_list[slot];
        if (!enemy_piece_at(sq)) continue;
        // The slider's reach as if unpromoted: its lines only, not the extra king steps.
        const std::uint8_t code = cur_board[sq];
        cur_board[sq] = static_cast<std::uint8_t>(code & ~promoted_bit);
        sq_list targets;
        move_targets(sq, guard_context.guard_enemy_side, targets);
        cur_board[sq] = code;
        for (int t = 0; t < targets.count; ++t) {
            const int f = targets.square[t];
            const int c = line_step(sq, f);
            if (c == 0) continue;
            const int f1 = f + c;
            if (!is_board_square(f1)) continue;
            if (empty_at(f1) && !is_board_square(f1 + c)) continue;
            if (enemy_piece_at(f1) && kind_at(f1) == kind_pawn &&
                (file_of(f1) == 1 || file_of(f1) == 9))
                continue;
            if (empty_at(f)) {
                const int first = own_first_attacker(f);
                if (own_count(f) > enemy_count(f) && own_piece_at(first) &&
                    kind_at(first) == kind_pawn)
                    movlist_add(first, with_promotion(first, f), 2);
                if (pawn != 0 && can_place_piece(kind_pawn, f, side) &&
                    threat_value(pawn, f) <= 0 && xray_value(side, f, kind_pawn) <= 0) {
                    const int a = first_enemy_attacker(f);
                    const bool strong_attacker =
                        own_count(f) != 0 && is_board_square(a) &&
                        capture_value[kind_at(a)] >= 2 * capture_value[kind_pawn];
                    if (own_count(f) >= enemy_count(f) || strong_attacker) movlist_add(pawn, f, 2);
                }
                continue;
            }
            // An own piece on the slider's line: block in front of it.
            for (int s = f - c; s != sq && empty_at(s); s -= c) {
                const int first = own_first_attacker(s);
                if (own_count(s) > enemy_count(s) && own_piece_at(first) &&
                    kind_at(first) <= kind_silver) {
                    if (promotion_status_at(first, s))
                        movlist_add(first, s | promote_flag, 2);
                    else
                        movlist_add(first, s, 5);
                }
                if (pawn != 0 && can_place_piece(kind_pawn, s, side) &&
                    threat_value(pawn, s) <= 0 &&
                    !(enemy_count(s) > own_count(s) &&
                      kind_at(first_enemy_attacker(s)) == kind_pawn))
                    movlist_add_replace(pawn, s, 5);
            }
        }
    }
}

}  // namespace quendo
