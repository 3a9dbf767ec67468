/*
 * Proposes quiet moves and drops for the safety of a side's own king and adds them to the current
 * ply's candidate list. set_guard_context first stores the side, the king's square and its count
 * of free neighbours in guard_context; the rules then take these from there instead of from
 * parameters, so no rule may run before it has succeeded. gen_king_guard runs the rules in a fixed
 * order and drops more of them as the search gets deeper, and guard_rules_near_king runs just the
 * first group. The rules weigh squares by comparing own and enemy attack counts, so the attack
 * maps must fit the board.
 */
#include "movegen/king_guard.h"

#include <array>

#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "movegen/king_guard_support.h"
#include "movegen/material_tests.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

guard_context_t guard_context;
const std::uint8_t guard_depth_table[8] = {0, 0, 0, 1, 1, 2, 3, 4};
bool guard_trace_on = false;
std::vector<std::string_view> guard_trace;

namespace {

using namespace guard_support;

// The trace keeps a view of the name, not a copy, so the name has to outlive guard_trace; the
// string literals passed here do.
void run(const char* name, void (*rule)()) {
    if (guard_trace_on) guard_trace.emplace_back(name);
    rule();
}

// free_neighbour_code[side index][board byte]: the byte leaves a king's neighbour free for the
// side when the square is empty, holds a piece of the other side or holds the side's own king.
constexpr auto free_neighbour_code = [] {
    // The own king counts as free because it leaves its square when it moves: guard_king_step_out
    // asks for the free neighbours of a square beside the king, and the king's present square is
    // one of them.
    std::array<std::array<bool, 256>, 2> table{};
    for (int index = 0; index < 2; ++index) {
        const int side = index ? sente : gote;
        for (int code = 0; code < 256; ++code)
            table[index][code] = code == empty_code || is_side_piece(code, opponent_of(side)) ||
                                 (is_king(code) && is_side_piece(code, side));
    }
    return table;
}();

}  // namespace

int count_free_king_neighbours(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int enemy = side_index(side) ^ 1;
    const bool* free_code = free_neighbour_code[side_index(side)].data();
    int n = 0;
    // Summed without a branch per neighbour, whose tests follow no pattern; a neighbour past
    // the last row reads square 0, which is off the board.
    for (int step : king_scan_steps) {
        const int q = square + step;
        // The cast turns a negative q into a huge number, so one comparison catches both ends.
        // This must happen before the sum below, because & evaluates all its operands and both
        // tables are indexed even for a neighbour off the board.
        const int r = static_cast<unsigned>(q) < 100u ? q : 0;
        n += is_board_square(r) & (attack_map.full.cell[r][enemy].count == 0) &
             free_code[cur_board[r]];
    }
    return n;
}

// The defenders come from guard_context but the attackers from the side argument, so the two
// describe the same fight only when side is the guarded side. A neighbour defended twice adds
// nothing, however often it is attacked.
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

// The counts decide first: one attacker against one defender is unsafe, one against two goes on to
// the value test. There a cheaper first attacker makes the square unsafe, and equal values do not.
// When from is not a board square there is no piece to compare, and the counts alone decide.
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
    if (!is_board_square(square) || teai != teai_even) return 0;
    const active_castle_plan_t& plan = active_castle_plan[guard_context.guard_index];
    if (plan.plan < 0) return 0;
    // The plan is matched by piece slot, not by kind, so another piece of the same kind standing
    // on the target does not count.
    const int slot = cur_slot_board[square];
    if (slot == 0) return 0;
    for (int i = 0; i < plan.count; ++i)
        if (plan.slot[i] == slot) return plan.target[i] == square ? 1 : 0;
    return 0;
}

// Looks only at the first enemy attacker of each neighbour and adds at most one pawn drop for it.
// Neighbours on one file can lead to the same drop square.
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
            // With a front step of -1, a rook on 52 that hits the neighbour 57 gives the drop
            // square 53. Without a defender there, the rook would simply take the pawn.
            if (!empty_at(c) || own_count(c) == 0) continue;
            priority = 20;
        } else if (kind == kind_pawn) {
            // An enemy pawn hitting the neighbour: a pawn behind the neighbour guards it.
            c = n - front;
            // With a front step of -1, the neighbour 47 gives 48, from where the dropped pawn
            // covers 47.
            if (!empty_at(c)) continue;
            priority = 10;
        } else {
            continue;
        }
        // A second unpromoted pawn on a file is illegal.
        if (has_pawn_in_file(c, guard_context.guard_side)) continue;
        movlist_add_replace(pawn, c, priority);
    }
}

// Sets a pressure w and a priority p for the king's present square, then adds the steps that
// improve on it. It starts from the weak-square sum and falls back to the sum over all neighbours
// when the former shows little.
void guard_king_step_out() {
    const int stage = game_stage;
    if (stage < 2 || search_depth > (stage == 2 ? 4 : 5)) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const int ply = cur_ply;
    int w = sum_weak_attacks_around(k, side);
    const int f = guard_context.guard_free_neighbours;
    int p = w >= 4 ? 35 : 20;
    // A weak sum of 1 with at most two free neighbours skips this block and keeps priority 20; a
    // sum of 0 always enters it.
    if (w < 2 && (f > 2 || w == 0)) {
        // Little pressure on weak squares: step out only when the king is cramped or the
        // whole neighbourhood is under fire, and less readily deeper in the search.
        if ((ply > 0 || best_gain > 15) && f > 1 && (stage < 3 || (f > 2 && ply > 1))) return;
        // From here w is the full sum, and the steps below are measured against this new value.
        w = sum_attacks_around(k, side);
        if (w == 0) return;
        if (ply > 1 && f == 2 && w <= 2) return;
        p = stage == 2 ? 5 : 10;
        if (f <= 1 && w > 2) p = 20;
        if (f <= 1 && w <= 2 && ply > 2) return;
        if (f > 1 && ply > 2 && w < 3) return;
    }
    // A nearly enclosed king under heavy fire gets double: a weak sum of 4 with one free neighbour
    // turns 35 into 70.
    if (f <= 1 && w > 3) p *= 2;
    for (int step : king_scan_steps) {
        const int q = k + step;
        if (!is_board_square(q) || own_piece_at(q)) continue;
        // The full map is asked because a pinned enemy piece still makes the square illegal for
        // the king.
        if (attack_map.full.count(q, guard_context.guard_enemy_index) != 0) continue;
        // Either fewer enemy attacks around the new square or more free neighbours is enough. A
        // step whose threat_value exceeds p stays in the list at half priority, so 35 becomes 17.
        if (sum_attacks_around(q, side) < w || count_free_king_neighbours(side, q) > f)
            movlist_add_replace(k, q, p < threat_value(k, q) ? p / 2 : p);
    }
}

// Each sente row has a gote twin whose squares are 110 minus its own, such as 39 and 71; a change
// to one row needs the same change in its twin.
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
        // The filler 0 in king would match a king square of 0, so the rule depends on the king
        // being on the board.
        if (r.side != side || (r.king[0] != k && r.king[1] != k)) continue;
        bool ok = true;
        for (int e : r.empty)
            if (e != 0 && !empty_at(e)) ok = false;
        const int g = kind_at(r.guard);
        if (!own_piece_at(r.guard) || (g != kind_silver && g != kind_gold)) ok = false;
        // For a sente king on 48 this means: 39 and 28 are empty, an own gold or silver stands on
        // 38, and no neighbour of 28 is attacked. The king then steps to 39.
        if (!ok || sum_attacks_around(r.sum_on, side) != 0) continue;
        if (r.formation_check && is_opening_formation_move(side, k, r.target)) continue;
        movlist_add_replace(k, r.target, 3);
    }
}

// Meets an enemy pawn that can advance to an empty square beside the king: a pawn dropped behind
// that square can take it back. Unlike guard_pawn_vs_front_attackers, it wants the neighbour empty
// and goes by ply, not by search depth.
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

// Answers each pin in two ways, with the king leaving the line or a pawn closing it. Both get the
// base value of the pinned piece as priority, so a pinned gold is dealt with before a pinned
// knight.
void guard_pinned_pieces() {
    const pin_list_t& pins = pin_list[guard_context.guard_index];
    if (search_depth > 2 || pins.count == 0) return;
    const int k = guard_context.guard_king_sq;
    // The loop walks its own copy, so nothing called while adding moves can change the list under
    // it.
    const pin_list_t copy = pins;
    for (int i = 0; i < copy.count && i < 7; ++i) {
        const pin_entry& pin = copy.entry[i];
        if (!own_piece_at(pin.square) || !is_board_square(pin.pinner)) continue;
        const int pinner = kind_at(pin.pinner);
        // A pinned pawn matters only on a diagonal; pins by other pieces are skipped for it.
        if (kind_of(cur_board[pin.square]) == kind_pawn && pinner != kind_bishop &&
            pinner != kind_horse)
            continue;
        const int v = base_value[kind_of(cur_board[pin.square])];
        // The king steps off the line; the full map decides where it is safe, since a
        // pinned enemy piece still gives check.
        for (int step : king_scan_steps) {
            const int q = k + step;
            // A step along the pin's direction, either way, would leave the king on the same line.
            if (!is_board_square(q) || own_piece_at(q) || step == pin.step || step == -pin.step)
                continue;
            if (attack_map.full.count(q, guard_context.guard_enemy_index) != 0) continue;
            if (game_stage <= 1 && threat_value(k, q) > 10) continue;
            movlist_add(k, q, v);
        }
        // A pawn of the side stepping in between pinned piece and pinner.
        const int dir = pin.pinner > pin.square ? pin.step : -pin.step;
        // The sign above relies on pin.step being positive: for a piece on 57 pinned from 52 with
        // step 1, dir is -1 and the walk visits 56, 55, 54 and 53.
        if (dir == 0) continue;
        for (int g = pin.square + dir; g != pin.pinner && is_board_square(g); g += dir) {
            // The pawn must be the side's first attacker of the square, and the side must attack
            // it more often than the enemy does.
            if (own_count(g) <= enemy_count(g)) continue;
            const int p = attack_map.free.first(g, guard_context.guard_index);
            if (!own_piece_at(p) || kind_at(p) != kind_pawn) continue;
            movlist_add(p, promotion_status_at(p, g) ? g | promote_flag : g, v);
        }
    }
}

// Moves an unattacked piece away from beside a cramped king to give it an exit. It acts only when
// at most one neighbour is free and the enemy attacks around the king add up to 2 or more.
void guard_make_king_room() {
    if (game_stage < 2 || search_depth > 1) return;
    const int side = guard_context.guard_side;
    const int k = guard_context.guard_king_sq;
    const int f = count_free_king_neighbours(side, k);
    if (f > 1 || sum_attacks_around(k, side) < 2) return;
    const int p = f == 0 ? 10 : 5;
    struct corner_lance {
        std::uint8_t side, king, lance, front[3];
    };
    // A corner lance beside its king stays unless the enemy reaches the squares before it.
    static const corner_lance lances[] = {
        {gote, 22, 11, {13, 23, 33}},
        {gote, 82, 91, {73, 83, 93}},
        {sente, 88, 99, {77, 87, 97}},
        {sente, 28, 19, {17, 27, 37}},
    };
    const int back = side == sente ? 9 : 1;
    const int second = side == sente ? 8 : 2;
    for (int step : king_scan_steps) {
        const int c = k + step;
        if (!own_piece_at(c) || enemy_count(c) != 0) continue;
        bool stays = false;
        for (const corner_lance& l : lances) {
            // With a sente king on 88, the lance on 99 is held back until the enemy attacks 77, 87
            // or 97.
            if (l.side != side || l.king != k || l.lance != c) continue;
            stays = true;
            for (int s : l.front)
                if (enemy_count(s) != 0) stays = false;
        }
        if (stays) continue;
        const int kind = kind_at(c);
        sq_list targets;
        move_targets(c, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int d = targets.square[i];
            // Dropping from the second rank to the back rank is left out.
            if (rank_of(c) == second && rank_of(d) == back) continue;
            if (empty_at(d)) {
                const int a = first_enemy_attacker(d);
                if (is_board_square(a) && kind_at(a) == kind_pawn) {
                    // An empty target hit first by an enemy pawn is refused to a silver or
                    // anything higher. A lance or knight may go there only at the root and at half
                    // priority, while a pawn passes on to the count test below.
                    if (kind >= kind_silver) continue;
                    if (kind != kind_pawn) {
                        if (cur_ply == 0) movlist_add_promo(c, d, p / 2);
                        continue;
                    }
                }
            }
            // The side's count can include the moving piece itself, so two against one passes with
            // full priority. One against one is tried only at the root, where a priority of 5
            // becomes 2.
            if (enemy_count(d) < own_count(d))
                movlist_add_promo(c, d, p);
            else if (cur_ply == 0)
                movlist_add_promo(c, d, p / 2);
        }
    }
}

// Shields a silver or gold that a sliding piece attacks and a single piece defends, by dropping a
// pawn or lance on the line between. That spares the defender from having to recapture.
void guard_defender_line_drops() {
    if (cur_ply > 3 || best_gain > 10) return;
    const int side = guard_context.guard_side;
    const int index = guard_context.guard_index;
    for (int slot = 27; slot <= 34; ++slot) {
        const int s = cur_piece_list[slot];
        if (!own_piece_at(s)) continue;
        const int kind = kind_at(s);
        if (kind != kind_silver && kind != kind_gold) continue;
        const int a = first_enemy_attacker(s);
        const int ak = kind_at(a);
        if (!is_board_square(a) ||
            (ak != kind_bishop && ak != kind_rook && ak != kind_horse && ak != kind_dragon))
            continue;
        // The sole defender must be a silver or higher; a pawn, lance or knight is left to its
        // task.
        if (own_count(s) != 1) continue;
        const int defender = attack_map.free.first(s, index);
        if (!is_board_square(defender) || kind_at(defender) <= kind_knight) continue;
        const int df = file_of(a) - file_of(s);
        const int dr = rank_of(a) - rank_of(s);
        if (df != 0 && dr != 0 && df != dr && df != -dr) continue;
        // The signs of the differences give one step toward the attacker: from 57 to 24 both are
        // -3, so dir is -11 and the squares tried are 46 and 35. An attacker right beside the
        // piece leaves no square to try.
        const int dir = 10 * ((df > 0) - (df < 0)) + (dr > 0) - (dr < 0);
        for (int g = s + dir; g != a && empty_at(g); g += dir) {
            // The attacker itself hits these squares, so the side needs at least one piece of its
            // own covering the drop.
            if (own_count(g) < enemy_count(g)) continue;
            for (int drop_kind : {kind_pawn, kind_lance}) {
                if (hand_count(index, drop_kind) == 0) continue;
                const int from = hand_slot(index, drop_kind);
                if (!can_place_piece(drop_kind, g, side)) continue;
                // Giving mate with a dropped pawn is illegal.
                if (drop_kind == kind_pawn && is_pawn_drop_mate(from, g)) continue;
                movlist_add(from, g, 5);
            }
        }
    }
}

// The side fields are overwritten even when the function returns false, so a failed call still
// replaces the previous context. Callers must test the result before running a rule.
bool set_guard_context(int side) {
    refresh_cur_pointers();
    const int index = side_index(side);
    guard_context.guard_side = static_cast<std::uint8_t>(side);
    guard_context.guard_index = static_cast<std::uint8_t>(index);
    guard_context.guard_enemy_side = static_cast<std::uint8_t>(opponent_of(side));
    guard_context.guard_enemy_index = static_cast<std::uint8_t>(index ^ 1);
    const int k = cur_piece_list[king_slot(side)];
    const bool king_on_board =
        is_board_square(k) && is_king(cur_board[k]) && is_side_piece(cur_board[k], side);
    // The board is checked as well as the piece list, so a listed square that does not hold this
    // side's king counts as no king.
    guard_context.guard_king_sq = static_cast<std::uint8_t>(king_on_board ? k : 0);
    guard_context.guard_free_neighbours = king_on_board ? count_free_king_neighbours(side, k) : 0;
    return king_on_board;
}

// The rules still apply their own limits here: guard_castle_corner_steps, for one, returns at once
// above search depth 1. Nothing is written to guard_trace on this path.
void guard_rules_near_king() {
    guard_pawn_vs_front_attackers();
    guard_king_step_out();
    guard_pinned_pieces();
    guard_pile_on_forked_target();
    guard_castle_corner_steps();
    guard_make_king_room();
    guard_pawn_behind_pawn_attack();
    guard_knight_and_front();
    guard_block_attack_lines();
    guard_defender_line_drops();
}

// The gates here come on top of those inside the rules, so a rule named in the trace may have
// added nothing. The returned count covers the whole list, including moves that were there before
// the call.
int gen_king_guard(int side) {
    if (guard_trace_on) guard_trace.clear();
    if (!set_guard_context(side)) return cur_movlist().count;

    run("guard_pawn_vs_front_attackers", guard_pawn_vs_front_attackers);
    run("guard_king_step_out", guard_king_step_out);
    // Deeper than 3, only the two rules above have run; at exactly 3 the near-king group follows,
    // without guard_pile_on_forked_target.
    if (search_depth > 3) return cur_movlist().count;
    run("guard_pinned_pieces", guard_pinned_pieces);
    if (search_depth <= 2) run("guard_pile_on_forked_target", guard_pile_on_forked_target);
    run("guard_castle_corner_steps", guard_castle_corner_steps);
    run("guard_make_king_room", guard_make_king_room);
    run("guard_pawn_behind_pawn_attack", guard_pawn_behind_pawn_attack);
    run("guard_knight_and_front", guard_knight_and_front);
    run("guard_block_attack_lines", guard_block_attack_lines);
    run("guard_defender_line_drops", guard_defender_line_drops);
    if (search_depth > 2) return cur_movlist().count;
    run("guard_rook_file_entry", guard_rook_file_entry);
    run("guard_cover_attacked_neighbours", guard_cover_attacked_neighbours);
    run("guard_slider_interpositions", guard_slider_interpositions);
    // Camp and rook plans wait for the root, and only while best_gain is low; the limits after
    // this rise to ply 1 and a gain of 20 for major pieces.
    if (cur_ply == 0 && best_gain <= 15) {
        run("guard_camp_against_bishop_drop", guard_camp_against_bishop_drop);
        run("guard_rook_sortie", guard_rook_sortie);
    }
    if (cur_ply <= 1 && best_gain <= 20) run("guard_major_piece_moves", guard_major_piece_moves);
    if (search_depth <= 1 && best_gain <= 15) run("guard_edge_pawn_fronts", guard_edge_pawn_fronts);
    run("guard_endgame_neighbours", guard_endgame_neighbours);
    run("guard_attacked_near_guard", guard_attacked_near_guard);
    run("guard_corner_exit_drop", guard_corner_exit_drop);
    run("guard_silver_escape_from_gold", guard_silver_escape_from_gold);
    run("guard_capture_neighbour_attackers", guard_capture_neighbour_attackers);
    run("guard_bishop_pin_lines", guard_bishop_pin_lines);
    run("guard_drop_next_to_king", guard_drop_next_to_king);
    run("guard_front_cover_of_guards", guard_front_cover_of_guards);
    run("guard_silver_drop_vs_knight", guard_silver_drop_vs_knight);
    run("guard_bring_guards_closer", guard_bring_guards_closer);
    run("guard_rook_side_shift", guard_rook_side_shift);
    run("guard_pawn_drop_before_rook_file", guard_pawn_drop_before_rook_file);
    return cur_movlist().count;
}

}  // namespace quendo
