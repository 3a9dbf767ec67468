#include "movegen/king_guard.h"

#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/material_tests.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {

guard_context_t guard_context;
const std::uint8_t guard_depth_table[8] = {0, 0, 0, 1, 1, 2, 3, 4};
bool guard_trace_on = false;
std::vector<std::string_view> guard_trace;

namespace {

int front_step() {
    return guard_context.guard_side == sente ? -1 : 1;
}

int enemy_count(int square) {
    return attack_map.free.count(square, guard_context.guard_enemy_index);
}

int own_count(int square) {
    return attack_map.free.count(square, guard_context.guard_index);
}

// The first enemy attacker of a board square (0 when none).
int first_enemy_attacker(int square) {
    return attack_map.free.first(square, guard_context.guard_enemy_index);
}

int kind_at(int square) {
    return is_board_square(square) ? kind_of(cur_board[square]) : 0;
}

bool own_piece_at(int square) {
    return is_board_square(square) && is_side_piece(cur_board[square], guard_context.guard_side);
}

bool empty_at(int square) {
    return is_board_square(square) && cur_board[square] == empty_code;
}

// The hand slot of the guarded side's pawn, 0 when it holds none.
int own_pawn_slot() {
    const int i = guard_context.guard_index;
    return hand_count(i, kind_pawn) ? hand_slot(i, kind_pawn) : 0;
}

void run(const char* name, void (*rule)()) {
    if (guard_trace_on) guard_trace.emplace_back(name);
    rule();
}

}  // namespace

int count_free_king_neighbours(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int enemy = side_index(side) ^ 1;
    int n = 0;
    for (int step : king_scan_steps) {
        const int q = square + step;
        if (!is_board_square(q) || attack_map.full.count(q, enemy) != 0) continue;
        const int code = cur_board[q];
        if (code == empty_code || is_side_piece(code, opponent_of(side)) ||
            (is_king(code) && is_side_piece(code, side)))
            ++n;
    }
    return n;
}

int sum_weak_attacks_around(int square, int side) {
    if (!is_board_square(square)) return 0;
    const int enemy = side_index(side) ^ 1;
    int sum = 0;
    for (int step : king_scan_steps) {
        const int q = square + step;
        if (!is_board_square(q) || attack_map.free.count(q, guard_context.guard_index) >= 2)
            continue;
        sum += attack_map.free.count(q, enemy);
    }
    return sum;
}

int guard_square_unsafe(int from, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int e = enemy_count(square);
    if (e == 0) return 0;
    if (e >= own_count(square)) return 1;
    const int a = first_enemy_attacker(square);
    if (!is_board_square(a) || !is_board_square(from)) return 0;
    return capture_value[kind_at(a)] < capture_value[kind_at(from)] ? 1 : 0;
}

int is_on_castle_target(int square) {
    refresh_cur_pointers();
    if (!is_board_square(square) || teai != 0) return 0;
    const active_castle_plan_t& plan = active_castle_plan[guard_context.guard_index];
    if (plan.plan < 0) return 0;
    const int slot = cur_slot_board[square];
    if (slot == 0) return 0;
    for (int i = 0; i < plan.count; ++i)
        if (plan.slot[i] == slot) return plan.target[i] == square ? 1 : 0;
    return 0;
}

void guard_pawn_vs_front_attackers() {
    const int pawn = own_pawn_slot();
    if (search_depth > 5 || pawn == 0) return;
    const int k = guard_context.guard_king_sq;
    const int front = front_step();
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!is_board_square(n) || enemy_count(n) == 0) continue;
        const int a = first_enemy_attacker(n);
        if (!is_board_square(a)) continue;
        const int kind = kind_at(a);
        int c = 0;
        int priority = 0;
        if ((kind == kind_rook || kind == kind_dragon) && file_of(a) == file_of(n) &&
            (a - n) * front > 0) {
            // A rook ahead of the neighbour: block its line next to the rook, where the side
            // defends the pawn.
            c = a - front;
            if (!empty_at(c) || own_count(c) == 0) continue;
            priority = 20;
        } else if (kind == kind_pawn) {
            // An enemy pawn hitting the neighbour: a pawn behind the neighbour guards it.
            c = n - front;
            if (!empty_at(c)) continue;
            priority = 10;
        } else {
            continue;
        }
        if (has_pawn_in_file(c, guard_context.guard_side)) continue;
        movlist_add_replace(pawn, c, priority);
    }
}

void guard_king_step_out() {
    const int stage = game_stage;
    if (stage < 2 || search_depth > (stage == 2 ? 4 : 5)) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const int ply = cur_ply;
    int w = sum_weak_attacks_around(k, side);
    const int f = guard_context.guard_free_neighbours;
    int p = w >= 4 ? 35 : 20;
    if (w < 2 && (f > 2 || w == 0)) {
        // Little pressure on weak squares: step out only when the king is cramped or the
        // whole neighbourhood is under fire, and less readily deeper in the search.
        if ((ply > 0 || best_gain > 15) && f > 1 && (stage < 3 || (f > 2 && ply > 1))) return;
        w = sum_attacks_around(k, side);
        if (w == 0) return;
        if (ply > 1 && f == 2 && w <= 2) return;
        p = stage == 2 ? 5 : 10;
        if (f <= 1 && w > 2) p = 20;
        if (f <= 1 && w <= 2 && ply > 2) return;
        if (f > 1 && ply > 2 && w < 3) return;
    }
    if (f <= 1 && w > 3) p *= 2;
    for (int step : king_scan_steps) {
        const int q = k + step;
        if (!is_board_square(q) || own_piece_at(q)) continue;
        if (attack_map.full.count(q, guard_context.guard_enemy_index) != 0) continue;
        if (sum_attacks_around(q, side) < w || count_free_king_neighbours(side, q) > f)
            movlist_add_replace(k, q, p < threat_value(k, q) ? p / 2 : p);
    }
}

void guard_castle_corner_steps() {
    if (search_depth > 1) return;
    struct corner_row {
        std::uint8_t side;
        std::uint8_t king[2];
        std::uint8_t empty[2];
        std::uint8_t guard;
        std::uint8_t target;
        std::uint8_t sum_on;
        bool formation_check;
    };
    // King squares (0 ends the list), the squares that must be empty, the square of the gold
    // or silver that covers the corner, the king's target and the square whose attack sum
    // must be 0.
    static const corner_row rows[] = {
        {sente, {39, 0}, {28, 0}, 38, 28, 28, false},
        {sente, {48, 49}, {39, 28}, 38, 39, 28, false},
        {sente, {68, 69}, {79, 88}, 78, 79, 88, false},
        {sente, {79, 0}, {88, 0}, 78, 88, 88, true},
        {gote, {31, 0}, {22, 0}, 32, 22, 22, true},
        {gote, {41, 42}, {31, 22}, 32, 31, 22, false},
        {gote, {61, 62}, {71, 82}, 72, 71, 82, false},
        {gote, {71, 0}, {82, 0}, 72, 82, 82, false},
    };
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    for (const corner_row& r : rows) {
        if (r.side != side || (r.king[0] != k && r.king[1] != k)) continue;
        bool ok = true;
        for (int e : r.empty)
            if (e != 0 && !empty_at(e)) ok = false;
        const int g = kind_at(r.guard);
        if (!own_piece_at(r.guard) || (g != kind_silver && g != kind_gold)) ok = false;
        if (!ok || sum_attacks_around(r.sum_on, side) != 0) continue;
        if (r.formation_check && is_opening_formation_move(side, k, r.target)) continue;
        movlist_add_replace(k, r.target, 3);
    }
}

void guard_pawn_behind_pawn_attack() {
    const int pawn = own_pawn_slot();
    if (pawn == 0 || cur_ply > 2) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const int priority = game_stage == 3 ? 15 : 10;
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!empty_at(n)) continue;
        const int a = first_enemy_attacker(n);
        if (!is_board_square(a) || kind_at(a) != kind_pawn) continue;
        const int c = n - front_step();
        if (!empty_at(c) || !can_place_piece(kind_pawn, c, side)) continue;
        movlist_add_replace(pawn, c, priority);
    }
}

int gen_king_guard(int side) {
    refresh_cur_pointers();
    if (guard_trace_on) guard_trace.clear();
    const int index = side_index(side);
    guard_context.guard_side = static_cast<std::uint8_t>(side);
    guard_context.guard_index = static_cast<std::uint8_t>(index);
    guard_context.guard_enemy_side = static_cast<std::uint8_t>(opponent_of(side));
    guard_context.guard_enemy_index = static_cast<std::uint8_t>(index ^ 1);
    const int k = cur_piece_list[king_slot(side)];
    const bool king_on_board =
        is_board_square(k) && is_king(cur_board[k]) && is_side_piece(cur_board[k], side);
    guard_context.guard_king_sq = static_cast<std::uint8_t>(king_on_board ? k : 0);
    guard_context.guard_free_neighbours = king_on_board ? count_free_king_neighbours(side, k) : 0;
    if (!king_on_board) return cur_movlist().count;

    run("guard_pawn_vs_front_attackers", guard_pawn_vs_front_attackers);
    run("guard_king_step_out", guard_king_step_out);
    if (search_depth > 3) return cur_movlist().count;
    // Still to come here: the pinned-piece rule and, at depth 2 or less, the forked-target
    // pile-on.
    run("guard_castle_corner_steps", guard_castle_corner_steps);
    // Still to come here: the king-room rule, after the corner steps.
    run("guard_pawn_behind_pawn_attack", guard_pawn_behind_pawn_attack);
    // Still to come here: the knight/front, attack-line and defender-line rules, then the
    // depth-2 gate and the rules for lines, camp and guards.
    return cur_movlist().count;
}

}  // namespace quendo
