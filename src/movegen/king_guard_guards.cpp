// King-guard rules that bring golds and silvers around the king and capture its attackers:
// captures of the pieces hitting the king's neighbours, interpositions on a bishop's pin line,
// gold and silver drops beside the king, covers in front of the guards, a silver against a
// knight, guards stepping closer, the rook's sideways shift and a pawn in front of an enemy
// rook's file.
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
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using namespace guard_support;

// The distinct squares of a free-map attacker list. The map repeats the front piece of an
// x-ray line once more; a rule that visits each attacker must see it once.
sq_list free_attackers(int square, int index) {
    sq_list out;
    const int n = attack_map.free.count(square, index);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(square, index, i);
        if (is_board_square(a) && !out.contains(a)) out.push(a);
    }
    return out;
}

int king_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

bool is_silver_or_gold(int square) {
    const int kind = kind_at(square);
    return own_piece_at(square) && (kind == kind_silver || kind == kind_gold);
}

// The guarded side's own unpromoted pawn on the file within ranks [low, high].
bool own_pawn_between(int file, int low, int high) {
    const int pawn = make_piece(guard_context.guard_side, kind_pawn);
    for (int r = low; r <= high; ++r)
        if (cur_board[make_square(file, r)] == pawn) return true;
    return false;
}

}  // namespace

void guard_capture_neighbour_attackers() {
    if (search_depth > 1) return;
    const int k = guard_context.guard_king_sq;
    const int index = guard_context.guard_index;
    const int enemy = guard_context.guard_enemy_index;
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!is_board_square(n)) continue;
        const sq_list attackers = free_attackers(n, enemy);
        for (int i = 0; i < attackers.count; ++i) {
            const int a = attackers.square[i];
            // A loose pawn is the cheapest way to relieve the neighbour.
            const int priority = kind_at(a) == kind_pawn && enemy_count(a) == 0 ? 5 : 3;
            const sq_list takers = free_attackers(a, index);
            for (int j = 0; j < takers.count; ++j) movlist_add_promo(takers.square[j], a, priority);
        }
    }
}

void guard_bishop_pin_lines() {
    if (cur_ply > 2 || (cur_ply > 0 && game_stage > 2)) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const pin_list_t pins = pin_list[guard_context.guard_index];
    const int pawn = own_pawn_slot();
    for (int p = 0; p < pins.count && p < 7; ++p) {
        const pin_entry& pin = pins.entry[p];
        const int pinner = kind_at(pin.pinner);
        if (!own_piece_at(pin.square) || (pinner != kind_bishop && pinner != kind_horse)) continue;
        const int dir = pin.square > k ? pin.step : -pin.step;
        if (dir == 0) continue;
        // Between king and pinned piece: any other guard stepping in keeps the line shut
        // once the pinned piece moves.
        for (int s = k + dir; s != pin.square && empty_at(s); s += dir) {
            sq_list movers;
            attackers_of(s, side, 11, movers);
            for (int i = 0; i < movers.count; ++i)
                if (movers.square[i] != k) movlist_add_promo(movers.square[i], s, 5);
        }
        if (pawn == 0) continue;
        // Beyond the pinned piece: a defended pawn in the pinner's way.
        for (int s = pin.square + dir; s != pin.pinner && empty_at(s); s += dir) {
            if (own_count(s) == 0 || !can_place_piece(kind_pawn, s, side)) continue;
            if (is_pawn_drop_mate(pawn, s)) continue;
            movlist_add(pawn, s, 5);
        }
    }
}

void guard_drop_next_to_king() {
    const int side = guard_context.guard_side;
    const int index = guard_context.guard_index;
    const bool gold = hand_count(index, kind_gold) != 0;
    const bool silver = hand_count(index, kind_silver) != 0;
    if (!gold && !silver) return;
    const int k = guard_context.guard_king_sq;
    const int back = side == sente ? 9 : 1;
    const int front = k + front_step();
    int p = 0;
    if (search_depth <= 2 && rank_of(k) == back && empty_at(front) && enemy_count(front) != 0) {
        p = 10;
    } else {
        if (cur_ply > 1 || best_gain > 35) return;
        const int g = count_guards_near(side, k);
        if (g > (cur_ply == 1 ? 0 : 2)) return;
        p = g < 2 ? 5 : 3;
    }
    // A king one or two files in from the edge keeps its neighbour file toward the edge free
    // of guards: that file is its way out.
    int shut_file = 0;
    switch (file_of(k)) {
        case 2:
            shut_file = 1;
            break;
        case 8:
            shut_file = 9;
            break;
        case 3:
            shut_file = 2;
            break;
        case 7:
            shut_file = 8;
            break;
        default:
            break;
    }
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!empty_at(n) || n == 11 || n == 19 || n == 91 || n == 99) continue;
        if (file_of(n) == shut_file || own_count(n) < enemy_count(n)) continue;
        const int a = first_enemy_attacker(n);
        if (is_board_square(a) && kind_at(a) <= kind_knight) continue;
        if (gold) movlist_add(hand_slot(index, kind_gold), n, p);
        if (silver) {
            const int edge = rank_of(n) == 1 || rank_of(n) == 9;
            movlist_add(hand_slot(index, kind_silver), n, edge ? p - 1 : p);
        }
    }
}

void guard_front_cover_of_guards() {
    const int enemy = guard_context.guard_enemy_index;
    if (best_gain >= 20 || cur_ply > 1 || hand_count(enemy, kind_pawn) == 0) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const int front = front_step();
    const int guard_rank = side == sente ? 7 : 3;
    const int enemy_pawn = make_piece(guard_context.guard_enemy_side, kind_pawn);
    for (int slot = 27; slot <= 34; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_silver_or_gold(s) || rank_of(s) != guard_rank) continue;
        const int f1 = s + front;
        if (enemy_count(f1) != own_count(f1)) continue;
        if (game_stage >= 2 && king_distance(s, k) > 4) continue;
        if (cur_board[s + 3 * front] != enemy_pawn) {
            // With no pawn facing the guard the enemy needs two in hand to strike at it: one
            // to hit, one to follow up.
            if (hand_count(enemy, kind_pawn) < 2) return;
            if (has_pawn_in_file(s, guard_context.guard_enemy_side)) continue;
        }
        add_safe_moves_to(f1, side, 5, 5);
    }
}

void guard_silver_drop_vs_knight() {
    const int index = guard_context.guard_index;
    if (cur_ply > 1 || hand_count(index, kind_silver) == 0 || best_gain > 20) return;
    const int k = guard_context.guard_king_sq;
    const int two = k + 2 * front_step();
    const int three = k + 3 * front_step();
    if (!empty_at(two) || !is_board_square(three)) return;
    if (cur_board[three] != make_piece(guard_context.guard_enemy_side, kind_knight)) return;
    movlist_add(hand_slot(index, kind_silver), two, 5);
}

void guard_bring_guards_closer() {
    if (search_depth > 1 || game_stage < 2 || best_gain > 15) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    for (int slot = 27; slot <= 34; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_silver_or_gold(s)) continue;
        const int d = king_distance(s, k);
        if (d < 2 || d > 4) continue;
        sq_list targets;
        move_targets(s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (king_distance(t, k) >= d || guard_square_unsafe(s, t) || threat_value(s, t) >= 1)
                continue;
            movlist_add(s, t, 2);
        }
    }
}

void guard_rook_side_shift() {
    if (game_stage > 2 || search_depth > 2) return;
    const int side = guard_context.guard_side;
    const bool is_sente = side == sente;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = cur_piece_list[slot];
        if (!own_piece_at(r) || kind_at(r) != kind_rook) continue;
        const int rank = rank_of(r);
        if (is_sente ? rank > 6 : rank < 4) continue;
        // The ranks behind the rook up to the pawns' home rank.
        const int low = is_sente ? rank + 1 : 3;
        const int high = is_sente ? 7 : rank - 1;
        if (!own_pawn_between(file_of(r), low, high)) continue;
        sq_list targets;
        move_targets(r, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (file_of(t) == file_of(r)) continue;
            const int t_low = is_sente ? rank_of(t) + 1 : 3;
            const int t_high = is_sente ? 7 : rank_of(t) - 1;
            if (own_pawn_between(file_of(t), t_low, t_high)) continue;
            if (guard_square_unsafe(r, t) || threat_value(r, t) > 0) continue;
            movlist_add_promo(r, t, 3);
        }
    }
}

void guard_pawn_drop_before_rook_file() {
    const int pawn = own_pawn_slot();
    if (cur_ply > 1 || best_gain > 20 || pawn == 0) return;
    if (hand_count(guard_context.guard_enemy_index, kind_pawn) == 0) return;
    const int side = guard_context.guard_side;
    const int c_rank = side == sente ? 6 : 4;
    const int h_rank = side == sente ? 7 : 3;
    for (int file = 1; file <= 9; ++file) {
        const int c = make_square(file, c_rank);
        const int h = make_square(file, h_rank);
        if (!empty_at(c) || enemy_count(c) < own_count(c)) continue;
        if (!empty_at(h) || own_count(h) < enemy_count(h)) continue;
        if (has_pawn_in_file(c, guard_context.guard_enemy_side)) continue;
        if (enemy_rook_on_file_of(c) == 0 || has_pawn_in_file(h, side)) continue;
        movlist_add_replace(pawn, h, 5);
    }
}

}  // namespace quendo
