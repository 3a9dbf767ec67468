// Plans against a piece's defender, and attacks on pinned pieces, bishops and rooks.
#include "plans/rules_defenders.h"

#include <cstdint>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/king_danger.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

const attack_table& free_map() {
    return attack_map.free;
}
int own_count(int s) {
    return free_map().count(s, plan_context.side_index);
}
int enemy_count(int s) {
    return free_map().count(s, plan_context.enemy_index);
}
// The capture value of what stands on the square (0 when empty or off the board).
int value_at(int s) {
    if (!(is_board_square(s) || is_hand_slot(s))) return 0;
    const int code = cur_board[s];
    return is_piece(code) ? capture_value[kind_of(code)] : 0;
}
int kind_at(int s) {
    return is_board_square(s) || is_hand_slot(s) ? kind_of(cur_board[s]) : 0;
}
bool enemy_piece_on(int s) {
    return is_board_square(s) && is_enemy_piece(cur_board[s], plan_context.side_colour);
}
bool own_piece_on(int s) {
    return is_board_square(s) && is_side_piece(cur_board[s], plan_context.side_colour);
}
bool is_big_kind(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}
// The king distance of two squares; a king that is not on the board counts as far away.
int distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 9;
}
bool is_diagonal_step(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}
bool is_orthogonal_step(int step) {
    return step == 1 || step == -1 || step == 10 || step == -10;
}
bool in_free_list(int square, int index, int who) {
    for (int i = 0; i < free_map().count(square, index); ++i)
        if (free_map().attacker(square, index, i) == who) return true;
    return false;
}

// Adds the move with every promotion choice that matters: promoted when it may, and also
// unpromoted for a lance, knight or silver that need not promote.
void add_both(int from, int to, int score, int reason, int extra_square, int extra_value) {
    const int p = promotion_status_at(from, to);
    if (p != 0) plan_add(from, to | promote_flag, score, reason, extra_square, extra_value);
    const int kind = kind_at(from);
    if (p == 0 || (p == 1 && (kind == kind_lance || kind == kind_knight || kind == kind_silver)))
        plan_add(from, to, score, reason, extra_square, extra_value);
}

// What the recapture on P with the piece on A adds to an exchange: its promotion gain, and 5
// more for a bishop or rook; -1 when A cannot promote there.
int promotion_bonus(int a, int p) {
    if (!is_board_square(a) || promotion_status_at(a, p) == 0) return -1;
    const int kind = kind_at(a);
    return promo_gain[kind] + (is_big_kind(kind) ? 5 : 0);
}

}  // namespace

// ---- Plans against a defender ---------------------------------------------------------------

void plan_capture_lone_defended(int quick) {
    refresh_cur_pointers();
    const int first_slot = game_stage <= 2 && quick == 0 ? 1 : 19;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    for (int slot = first_slot; slot <= 38; ++slot) {
        const int p = cur_piece_list[slot];
        if (!enemy_piece_on(p) || own_count(p) == 0 || enemy_count(p) != 1) continue;
        const int d = free_map().first(p, ei);
        // Recapturing on P would open an enemy line behind the defender.
        const int line = threat_gain_line(d, p, 0);
        if (line == 0) continue;
        const int line_square = threat_square;
        if (value_at(p) - value_at(free_map().first(p, si)) + line < 0) continue;
        for (int i = 0; i < own_count(p); ++i) {
            const int a = free_map().attacker(p, si, i);
            const int gain = value_at(p) - value_at(a) + line;
            if (gain >= 0) add_both(a, p, gain, plan_reason::capture_lone_defended, line_square, 0);
        }
    }
}

namespace {

// Step 5 of the exchange: the second attackers X of the defender D, each taking it so that
// the first attacker A wins the target; target_value is what A then takes on `target`.
void add_defender_captures(int target, int target_value, bool target_is_pawn, int a, int d,
                           int bonus) {
    const int si = plan_context.side_index;
    for (int i = 0; i < own_count(d); ++i) {
        const int x = free_map().attacker(d, si, i);
        if (x == a) continue;
        int w = target_value - value_at(x) + value_at(d) + bonus;
        const int promo = promotion_bonus(a, target);
        if (promo >= 0)
            w += promo;
        else if (game_stage >= 2 && target_is_pawn)
            continue;
        if (w >= 0) add_both(x, d, w, plan_reason::exchange_attacked_piece, target, 0);
    }
}

// An enemy attacker of D standing right behind it on the line from `from` would retake.
bool enemy_behind_defender(int from, int d) {
    const int behind = d - (from - d);
    return is_board_square(behind) && in_free_list(d, plan_context.enemy_index, behind);
}

// By piece-list entry (a board square or a hand slot): 1 for a board square. By side index and
// code: 1 for a piece of the other side.
struct exchange_lookup_table {
    std::uint8_t board_square[256] = {};
    std::uint8_t enemy_code[2][256] = {};
};
constexpr exchange_lookup_table exchange_lookup = [] {
    exchange_lookup_table t;
    for (int i = 0; i < 256; ++i) t.board_square[i] = is_board_square(i);
    for (int code = 0; code < 256; ++code) {
        t.enemy_code[0][code] = is_enemy_piece(code, gote);
        t.enemy_code[1][code] = is_enemy_piece(code, sente);
    }
    return t;
}();

void exchange_on_targets() {
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const int ek = plan_context.enemy_king_sq;
    // The enemy pieces on the board the side attacks, in slot order, gathered first without a
    // branch per slot: which slots pass follows no pattern a predictor could learn, and the
    // plans added below change neither the board nor the maps.
    std::uint8_t targets[38];
    int n = 0;
    const std::uint8_t* enemy_code = exchange_lookup.enemy_code[si];
    for (int slot = 1; slot <= 38; ++slot) {
        const int p = cur_piece_list[slot];
        const int on_board = exchange_lookup.board_square[p];
        // A square to read for a hand slot too; its answer is masked off.
        const int q = on_board ? p : 11;
        targets[n] = static_cast<std::uint8_t>(p);
        n += on_board & enemy_code[cur_board[q]] & (free_map().cell[q][si].count != 0);
    }
    for (int t = 0; t < n; ++t) {
        const int p = targets[t];
        const int a = free_map().first(p, si);
        if (kind_at(a) == kind_pawn) continue;
        int d;
        bool guard_done = false;
        if (enemy_count(p) == 1) {
            d = free_map().first(p, ei);
        } else {
            // The same square twice: one defender with a slider's x-ray behind it.
            if (enemy_count(p) == 2 &&
                free_map().attacker(p, ei, 0) == free_map().attacker(p, ei, 1)) {
                plan_remove_guard(p, free_map().first(p, ei));
                guard_done = true;
            }
            if (own_count(p) != enemy_count(p)) continue;
            d = free_map().first(p, ei);
        }
        const bool p_is_pawn = kind_at(p) == kind_pawn;
        if (!p_is_pawn) plan_line_square_attack(p, d);
        if (!guard_done) plan_remove_guard(p, d);
        if (own_count(d) == 0) continue;
        bool skip = enemy_behind_defender(p, d);
        for (int i = 0; i < enemy_count(d) && !skip; ++i)
            if (free_map().attacker(d, ei, i) == p && threat_value(p, d) < 10) skip = true;
        if (skip) continue;
        int bonus = 0;
        if (kind_at(d) != kind_pawn && distance(d, ek) <= 2) bonus += 5;
        if (!p_is_pawn && distance(p, ek) <= 2) bonus += 5;
        add_defender_captures(p, value_at(p), p_is_pawn, a, d, bonus);
    }
}

// The square in front of an own pawn on the side's fourth rank, contested evenly: taking its
// first enemy defender lets the pawn advance. The pawn itself is the target term.
void exchange_on_pawn_line() {
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const int side = plan_context.side_colour;
    const int rank = side ? 4 : 6;
    for (int file = 1; file <= 9; ++file) {
        const int j = make_square(file, rank);
        if (cur_board[j] != make_piece(side, kind_pawn)) continue;
        const int f = j + plan_context.forward_step;
        if (cur_board[f] != empty_code) continue;
        if (own_count(f) == 0 || own_count(f) != enemy_count(f)) continue;
        const int d = free_map().first(f, ei);
        if (own_count(d) == 0 || enemy_behind_defender(j, d)) continue;
        const int a = free_map().first(j, si);
        add_defender_captures(j, capture_value[kind_pawn], true, a, d, 0);
    }
}

}  // namespace

void plan_exchange_attacked_piece(int /*quick*/) {
    refresh_cur_pointers();
    exchange_on_targets();
    exchange_on_pawn_line();
}

void plan_remove_guard(int p, int d) {
    refresh_cur_pointers();
    if (!is_board_square(p) || !is_board_square(d) || !is_piece(cur_board[d])) return;
    if (own_count(p) > enemy_count(p)) return;
    const int si = plan_context.side_index;
    const int first_attacker = free_map().first(p, si);
    const int defender = cur_board[d];
    const int dk = kind_of(defender);
    const int line = line_step_between(d, p);
    sq_list control;
    piece_control(d, control);
    for (int i = 0; i < control.count; ++i) {
        const int b = control.square[i];
        if (b == p || !enemy_piece_on(b) || own_count(b) != 1 || enemy_count(b) != 1) continue;
        const int c = free_map().first(b, si);
        if (c == first_attacker) continue;
        // Taking on b along the line away from P leaves the slider guarding P.
        const int back = line_step_between(b, d);
        if ((dk == kind_bishop || dk == kind_horse) && is_diagonal_step(line) && back == line)
            continue;
        if ((dk == kind_rook || dk == kind_dragon) && is_orthogonal_step(line) && back == line)
            continue;
        if (piece_can_reach(defender, b, p)) continue;
        int w = value_at(p) - value_at(c) + value_at(b);
        if (is_board_square(first_attacker) && promotion_status_at(first_attacker, p) != 0)
            w += promo_gain[kind_at(first_attacker)];
        if (w > value_at(b)) w = value_at(b);
        if (w < 0) continue;
        const int promo = promotion_status_at(c, b);
        if (promo != 0) plan_add(c, b | promote_flag, w, plan_reason::remove_guard, p, 0);
        if (promo == 0 || promo == 1) plan_add(c, b, w, plan_reason::remove_guard, p, 0);
    }
}

namespace {

// Whether the empty square Q between P and its defender is worth occupying.
bool interpose_square_qualifies(int p, int q, int s) {
    const int si = plan_context.side_index;
    const int fs = plan_context.forward_step;
    const int own = own_count(q), enemy = enemy_count(q);
    if (own == 0) {
        // A pawn pushed from the square behind, with a second pawn in hand to follow.
        const int behind = q - fs;
        return s == fs && hand_count(si, kind_pawn) >= 2 && is_board_square(behind) &&
               cur_board[behind] == empty_code && own_count(behind) > 0;
    }
    if (enemy <= own) return true;
    if (!piece_can_reach(cur_board[p], p, q)) return true;
    const int first_attacker = free_map().first(p, si);
    if (enemy == own + 1 && line_step_between(first_attacker, p) == s) return true;
    return value_at(free_map().first(q, si)) <= value_at(p);
}

}  // namespace

void plan_line_square_attack(int p, int d) {
    refresh_cur_pointers();
    if (!is_board_square(p) || !is_board_square(d)) return;
    const int s = line_step_between(p, d);
    if (s == 0) return;
    const int si = plan_context.side_index;
    const int side = plan_context.side_colour;
    const int fs = plan_context.forward_step;
    const int score = value_at(p);
    for (int q = p + s; q != d && is_board_square(q) && cur_board[q] == empty_code; q += s) {
        if (!interpose_square_qualifies(p, q, s)) continue;
        if (hand_count(si, kind_pawn) > 0 && enemy_piece_on(q + fs) &&
            can_place_piece(kind_pawn, q, side))
            plan_add(hand_slot(si, kind_pawn), q, score, plan_reason::line_square_attack, p, 0);
        for (int kind : {kind_lance, kind_knight, kind_silver, kind_gold}) {
            if (hand_count(si, kind) == 0 || !can_place_piece(kind, q, side)) continue;
            const int slot = hand_slot(si, kind);
            if (move_gives_check(slot, q) || piece_can_reach(make_piece(side, kind), q, d))
                plan_add(slot, q, score, plan_reason::line_square_attack, p, 0);
        }
        if (own_count(q) >= 2) {
            const int x = free_map().first(q, si);
            const bool promote = promotion_status_at(x, q) != 0;
            const int moved = promote ? promote_code(cur_board[x]) : cur_board[x];
            if (piece_can_reach(moved, q, d))
                plan_add(x, promote ? q | promote_flag : q, score, plan_reason::line_square_attack,
                         p, 0);
        }
    }
}

// ---- Attacks on pinned pieces, bishops and rooks --------------------------------------------

namespace {

bool is_attacker_in(const capture_list_t& list, int square) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].attacker == square) return true;
    return false;
}
bool is_target_in(const capture_list_t& list, int square) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].target == square) return true;
    return false;
}

// A copy of the attack-square generator's list, so that helpers may refill it.
struct attack_moves_copy {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
    void take() {
        count = attack_move_list.count;
        for (int i = 0; i < count; ++i) entry[i] = attack_move_list.entry[i];
    }
};

}  // namespace

void plan_attack_pinned_piece() {
    refresh_cur_pointers();
    const int ei = plan_context.enemy_index;
    const pin_list_t pins = pin_list[ei];
    const capture_list_t& other = capture_list[1];
    const int ek = plan_context.enemy_king_sq;
    for (int n = 0; n < pins.count; ++n) {
        const int q = pins.entry[n].square;
        const int s = pins.entry[n].step;
        if (!enemy_piece_on(q)) continue;
        if (opp_best_gain >= 25 && own_best_gain >= 25 && is_attacker_in(other, q)) continue;
        bool threatening = false;
        for (int i = 0; i < other.count; ++i)
            if (other.entry[i].attacker == q && other.entry[i].net >= capture_value[kind_silver])
                threatening = true;
        if (threatening) continue;
        const int qk = kind_at(q);
        if (qk == kind_pawn) continue;
        int base = value_at(q);
        if ((qk == kind_gold || qk == kind_silver) && distance(q, ek) <= 2) base += 5;
        gen_attack_moves(q, plan_context.side_colour, 3);
        attack_moves_copy moves;
        moves.take();
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& m = moves.entry[i];
            if (m.score < 50) continue;
            int v = base;
            if (own_count(q) != enemy_count(q)) {
                if (value_at(m.from) > base) continue;
                v = base - value_at(m.from) + 7;
            }
            // On the pin line the attacker would itself be exposed to the pinned piece; a
            // promoted minor piece is worth less than the piece it attacks and may stand there.
            const int fc = cur_board[m.from];
            const bool small_promoted =
                is_promoted(fc) && unpromoted_kind(fc) < unpromoted_kind(cur_board[q]);
            const int dir = line_step_between(target_of(m.to), q);
            if (!small_promoted && dir != 0 && (dir == s || dir == -s)) continue;
            plan_add(m.from, m.to, v, plan_reason::attack_pinned_piece, q, 0);
        }
    }
}

namespace {

// Plays the candidate (from, to) on cur_board and the piece list without touching the maps,
// and puts everything back when it goes out of scope.
class trial_move {
  public:
    trial_move(int from, int to) : from_(from), to_(target_of(to)) {
        moved_ = cur_board[from_];
        captured_ = cur_board[to_];
        moved_slot_ = cur_slot_board[from_];
        captured_slot_ = is_piece(captured_) ? cur_slot_board[to_] : 0;
        to_slot_byte_ = cur_slot_board[to_];
        cur_board[to_] =
            static_cast<std::uint8_t>((to & promote_flag) ? promote_code(moved_) : moved_);
        cur_board[from_] = empty_code;
        cur_slot_board[to_] = moved_slot_;
        cur_piece_list[moved_slot_] = static_cast<std::uint8_t>(to_);
        // The captured piece leaves the board for the test, so no scan finds it there.
        if (captured_slot_) cur_piece_list[captured_slot_] = 0;
    }
    ~trial_move() {
        cur_board[from_] = moved_;
        cur_board[to_] = captured_;
        cur_slot_board[to_] = to_slot_byte_;
        cur_piece_list[moved_slot_] = static_cast<std::uint8_t>(from_);
        if (captured_slot_) cur_piece_list[captured_slot_] = static_cast<std::uint8_t>(to_);
    }
    trial_move(const trial_move&) = delete;
    trial_move& operator=(const trial_move&) = delete;

  private:
    int from_, to_;
    std::uint8_t moved_, captured_, moved_slot_, captured_slot_, to_slot_byte_;
};

// At least of the target's class: what the target would not mind being exchanged for.
bool at_least_class_of(int target_kind, int kind) {
    switch (target_kind) {
        case kind_bishop:
            return is_big_kind(kind);
        case kind_horse:
            return kind == kind_horse || kind == kind_dragon;
        case kind_rook:
            return kind == kind_rook || kind == kind_dragon;
        default:
            return kind == kind_dragon;
    }
}

struct escape_result {
    int escapes = 0;
    int min = 20;
    bool flag = false;
    int threat_sq = 0;
};

// The moves of the target T once the candidate stands on the board: how many lead to safety
// and the smallest threat it makes on the way.
escape_result test_escapes(int t, int moved_code, bool drop_pawn, bool bishop_target) {
    // moved_code: the candidate as it stands on its square (promoted when it promoted).
    escape_result r;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const int side = plan_context.side_colour;
    const int tk = kind_at(t);
    const int t_value = value_at(t);
    sq_list moves;
    piece_targets(t, moves);
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        // A lance still covers the file in front of it.
        if (kind_of(moved_code) == kind_lance &&
            line_step_between(t, m) == plan_context.forward_step)
            continue;
        // Which of the side's pieces attacks m first matters only where the enemy holds m at
        // least twice; elsewhere the question is whether any does, which the board's line
        // walk answers faster than the scan of the piece slots.
        const bool contested = free_map().count(m, ei) > 1;
        sq_list found;
        const bool attacked =
            contested ? attackers_of(m, side, 1, found) != 0 : is_attacked(m, side) != 0;
        if (!attacked) {
            ++r.escapes;
            int gain = threat_gain_direct(t, m, 0);
            if (gain > 0) {
                r.flag = true;
                r.threat_sq = threat_square;
            } else {
                gain = threat_gain_line(t, m, 0);
                if (drop_pawn && bishop_target) {
                    r.min = 0;
                    return r;
                }
            }
            if (free_map().count(m, si) == 0 && value_at(m) > gain) {
                r.min = 0;
                return r;
            }
            if (gain < r.min) r.min = gain;
            continue;
        }
        if (free_map().count(m, si) == 0 && value_at(m) > t_value) {
            ++r.escapes;
            r.min = 0;
            return r;
        }
        if (contested) {
            const int xk = kind_at(found.square[0]);
            if (is_big_kind(xk)) {
                const int gain = threat_gain_direct(t, m, 0);
                if (gain <= 0) {
                    ++r.escapes;
                    r.min = 0;
                    return r;
                }
                if (gain < r.min) r.min = gain;
                continue;
            }
            if (xk == kind_king) {
                ++r.escapes;
                r.min = 0;
                return r;
            }
        }
        if (is_piece(cur_board[m]) && at_least_class_of(tk, kind_of(cur_board[m])) &&
            threat_value(t, m) == 0) {
            ++r.escapes;
            r.min = 0;
            return r;
        }
    }
    return r;
}

bool drop_of(int from, int kind) {
    return is_hand_slot(from) && kind_of(cur_board[from]) == kind;
}

bool far_drop(int from, int r7) {
    return (drop_of(from, kind_gold) || drop_of(from, kind_silver)) &&
           distance(r7, plan_context.enemy_king_sq) >= 4 &&
           distance(r7, plan_context.own_king_sq) >= 4;
}

bool list_has_drop_to(int to) {
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (is_hand_slot(e.from) && e.to == to && e.reason == plan_reason::attack_major_piece)
            return true;
    }
    return false;
}

// A lance dropped under an enemy that can answer with a pawn drop needs the file up to the
// target held by the side.
bool lance_line_contested(int r7, int t) {
    const int fs = plan_context.forward_step;
    for (int q = r7 + fs; q != t && is_board_square(q); q += fs)
        if (enemy_count(q) > own_count(q)) return true;
    return false;
}

void attack_one_major(int t, int slot, int quick, int answer_mode) {
    const int ei = plan_context.enemy_index;
    const int max_plans = answer_mode ? 3 : 5;
    if (is_target_in(capture_list[answer_mode ? 1 : 0], t)) return;
    const bool bishop_target = slot <= 36;
    if (!bishop_target) {
        plan_gold_traps_back_rook(t);
        if (quick == 0) plan_knight_capture_rook_trap(t);
    } else {
        const capture_list_t& other = capture_list[1];
        for (int i = 0; i < other.count; ++i) {
            const int k = kind_at(other.entry[i].target);
            if (other.entry[i].attacker == t && (k == kind_rook || k == kind_dragon)) return;
        }
    }
    const int tk = kind_at(t);
    gen_attack_moves(t, plan_context.side_colour, 3);
    sort_attack_moves();
    attack_moves_copy moves;
    moves.take();
    int added = 0;
    for (int i = 0; i < moves.count && added < max_plans; ++i) {
        const attack_move_entry& e = moves.entry[i];
        if (e.score < 50) break;
        const int f = e.from, r = e.to, r7 = target_of(r);
        const int fc = cur_board[f];
        const int f7 = fc & 7;
        if (f7 == kind_bishop || f7 == kind_rook) {
            if (enemy_count(r7) > 0 || enemy_count(t) > 0) continue;
        } else if (game_stage == 3 && far_drop(f, r7) && list_has_drop_to(r)) {
            continue;
        }
        const int on_r = cur_board[r7];
        if (on_r != empty_code && kind_of(on_r) != kind_pawn) continue;
        if (threat_value(f, r) > 0) continue;
        if (drop_of(f, kind_lance) && hand_count(ei, kind_pawn) > 0 &&
            !has_pawn_in_file(r7, plan_context.enemy_colour) && lance_line_contested(r7, t))
            continue;
        const bool pawn_drop = drop_of(f, kind_pawn);
        escape_result res;
        {
            trial_move trial(f, r);
            res = test_escapes(t, cur_board[r7], pawn_drop, bishop_target);
        }
        if (res.escapes == 0) {
            plan_add(f, r, capture_value[tk], plan_reason::attack_major_piece, t, 0);
        } else {
            if (res.min <= 0) continue;
            if (game_stage == 3 && res.min <= 2) continue;
            if (game_stage == 2 && res.min <= 2 && far_drop(f, r7)) continue;
            plan_add(f, r, res.min, plan_reason::attack_major_piece, t,
                     res.flag ? res.threat_sq : 0);
        }
        ++added;
    }
}

}  // namespace

void plan_attack_major_piece(int quick, int answer_mode) {
    refresh_cur_pointers();
    for (int slot = 35; slot <= 38; ++slot) {
        const int t = cur_piece_list[slot];
        if (!enemy_piece_on(t)) continue;
        attack_one_major(t, slot, quick, answer_mode);
    }
}

namespace {

// The gold on `gold` steps onto the empty `to` next to the rook when the side holds that
// square at least as well as the enemy.
bool gold_step(int rook, int gold, int to) {
    if (!is_board_square(gold) || !is_board_square(to)) return false;
    if (cur_board[gold] != make_piece(plan_context.side_colour, kind_gold)) return false;
    if (cur_board[to] != empty_code || own_count(to) < enemy_count(to)) return false;
    plan_add(gold, to, value_at(rook) - capture_value[kind_gold], plan_reason::gold_traps_back_rook,
             0, 0);
    return true;
}

}  // namespace

void plan_gold_traps_back_rook(int r) {
    refresh_cur_pointers();
    if (!enemy_piece_on(r)) return;
    const int side = plan_context.side_colour;
    const bool s = side != 0;
    // The rook has come down to the side's first rank, with an own silver or bishop on the
    // square in front of it (seen from the rook) on the same file.
    if (rank_of(r) != (s ? 9 : 1)) return;
    const int guard = cur_board[s ? r - 1 : r + 1];
    if (guard != make_piece(side, kind_silver) && guard != make_piece(side, kind_bishop)) return;
    // The squares are not mirrored for gote: both sides look from file 9's side first.
    const int beside = r + 10;
    const bool beside_free = s ? !is_sente_piece_at(beside) : !is_gote_piece_at(beside);
    if (file_of(r) != 9 && beside_free) {
        if (file_of(r) >= 2 && !own_piece_on(r - 10)) return;
        gold_step(r, s ? r + 9 : r + 11, beside);
        return;
    }
    gold_step(r, s ? r - 11 : r - 9, r - 10);
}

void plan_knight_capture_rook_trap(int r) {
    refresh_cur_pointers();
    if (!enemy_piece_on(r) || kind_at(r) != kind_rook) return;
    const int si = plan_context.side_index;
    if (hand_count(si, kind_knight) > 0) return;
    const bool s = plan_context.side_colour != 0;
    if (s ? rank_of(r) > 7 : rank_of(r) < 3) return;
    auto blocked = [](int q) { return cur_board[q] == wall_code || enemy_piece_on(q); };
    if (!blocked(r - 1) || !blocked(r + 1)) return;
    const int k1 = s ? r + 12 : r + 8, k2 = s ? r - 8 : r - 12;
    auto usable = [](int k) {
        return is_board_square(k) && cur_board[k] == empty_code && enemy_count(k) == 0;
    };
    bool trapped;
    if (file_of(r) == 1)
        trapped = usable(k1) && own_count(r + 10) > 0 && !enemy_piece_on(r + 20) &&
                  enemy_piece_on(r + 30);
    else if (file_of(r) == 9)
        trapped = usable(k2) && own_count(r - 10) > 0 && !enemy_piece_on(r - 20) &&
                  enemy_piece_on(r - 30);
    else
        trapped = usable(k1) || usable(k2);
    if (!trapped) return;
    for (int slot = 23; slot <= 26; ++slot) {
        const int n = cur_piece_list[slot];
        if (!enemy_piece_on(n) || own_count(n) == 0) continue;
        for (int i = 0; i < own_count(n); ++i) {
            const int x = free_map().attacker(n, si, i);
            const int score = capture_value[kind_rook] - value_at(x);
            const int p = promotion_status_at(x, n);
            if (p != 0)
                plan_add(x, n | promote_flag, score, plan_reason::knight_capture_rook_trap, 0, 0);
            const int xk = kind_at(x);
            const bool promotes_anyway =
                p == 2 || (p == 1 && (xk == kind_pawn || xk == kind_bishop || xk == kind_rook));
            if (!promotes_anyway)
                plan_add(x, n, score, plan_reason::knight_capture_rook_trap, 0, 0);
        }
    }
}

}  // namespace quendo
