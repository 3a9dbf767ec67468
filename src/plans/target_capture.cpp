// The target generators that answer a threat by capturing: taking the attacker, winning
// material elsewhere with the pieces the threatened piece protects, and pawn drops guarded by
// a threatened knight or silver.
#include <algorithm>

#include "movegen/material_tests.h"
#include "plans/target_generators.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace target {

namespace {

// The enemy piece on `a` reaches the empty square `t` and may promote on arriving there.
bool promotes_onto(int a, int t) {
    return is_board_square(a) && piece_attacks(a, t) && promotion_status_at(a, t) > 0;
}

}  // namespace

bool threat_is_current(int attacker_square, int target_square, int side) {
    refresh_cur_pointers();
    if (!king_square(side) || !is_board_square(target_square)) return false;
    const int enemy = opponent_of(side);
    if (attacker_square && !side_piece_at(attacker_square, enemy)) return false;
    const int code = piece_at(target_square);
    if (is_piece(code)) return owner_of(code) == side;
    // An empty target is a promotion threat: it stands while the attacker (or, when none is
    // named, one of the enemy's attackers of the square) still reaches it and may promote.
    if (attacker_square) return promotes_onto(attacker_square, target_square);
    const int n = count(target_square, enemy);
    for (int i = 0; i < n; ++i)
        if (promotes_onto(attacker(target_square, enemy, i), target_square)) return true;
    return false;
}

int add(int from, int to, int priority) {
    const int before = cur_movlist().count;
    movlist_add(from, to, std::clamp(priority, 0, 254));
    return cur_movlist().count > before;
}

int add_promo(int from, int to, int priority) {
    const int before = cur_movlist().count;
    movlist_add_promo(from, to, std::clamp(priority, 0, 254));
    return cur_movlist().count > before;
}

}  // namespace target

int is_expendable_lance_knight(int square) {
    if (game_stage < 2) return 0;
    const int code = piece_at(square);
    if (!is_piece(code)) return 0;
    const int kind = kind_of(code);
    if (kind != kind_lance && kind != kind_knight) return 0;
    const int owner = owner_of(code);
    if (distance(square, king_square(opponent_of(owner))) <= 4) return 0;
    const int own_king = king_square(owner);
    if (!own_king) return 0;
    // Ranks behind the own king, counted towards the owner's back rank.
    const int behind =
        owner ? rank_of(square) - rank_of(own_king) : rank_of(own_king) - rank_of(square);
    if (behind >= 4) return 1;
    const int back_rank_depth = owner ? 9 - rank_of(square) : rank_of(square) - 1;
    return back_rank_depth <= 2 && file_distance(square, own_king) > 4 ? 1 : 0;
}

namespace {

// An entry of an attacker list that repeats the one just before it (or two before it) is the
// x-ray of a slider behind the piece that entry names.
bool repeats(const attack_cell& cell, int i, int back) {
    return i >= back && cell.from[i] == cell.from[i - back];
}

// The enemy slider behind the piece on `square` on the line towards `target`: the first
// enemy attacker of `square` coming from the same direction; 0 when none.
int slider_behind(int square, int target, int enemy) {
    const int dir = step_between(square, target);
    if (dir == no_step) return 0;
    const int n = count(square, enemy);
    for (int i = 0; i < n; ++i) {
        const int a = attacker(square, enemy, i);
        if (step_between(a, square) == dir) return a;
    }
    return 0;
}

}  // namespace

int gen_target_exchange(int t, int s, int side) {
    if (!threat_is_current(0, t, side)) return 0;
    const int enemy = opponent_of(side);
    const int ei = side_index(enemy);
    // The list is read from a copy: the adders and threat tests below do not change the maps,
    // but the copy keeps the loop independent of them.
    const attack_cell enemy_of_t = attack_map.free.cell[t][ei];
    int result = 0;
    for (int i = 0; i < enemy_of_t.count; ++i) {
        if (repeats(enemy_of_t, i, 2)) continue;
        int f = enemy_of_t.from[i];
        if (repeats(enemy_of_t, i, 1)) {
            f = slider_behind(f, t, enemy);
            if (!f) continue;
        }
        const int n = count(f, side);
        if (n == 0) continue;
        const int d = count(f, enemy);
        const int f_code = piece_at(f);
        const int f_kind = kind_of(f_code);

        // A lone defender worth more than the threatened piece is taken first.
        if (n == 1 && d == 1) {
            const int x = attacker(f, enemy, 0);
            if (count(x, side) > 0 && value(piece_at(x)) > value(piece_at(t)))
                add_promo(attacker(x, side, 0), x, s);
        }

        int m = value(f_code);
        if (game_stage == 3) {
            const bool strong = f_kind == kind_silver || f_kind == kind_gold ||
                                f_kind == kind_bishop || f_kind == kind_rook ||
                                (is_promoted(f_code) && f_kind != kind_tokin);
            if (strong && distance(f, king_square(enemy)) <= 2) m += 15;
        }

        const attack_cell own_of_f = attack_map.free.cell[f][side_index(side)];
        for (int j = 0; j < own_of_f.count; ++j) {
            if (repeats(own_of_f, j, 1) || repeats(own_of_f, j, 2)) continue;
            const int c = own_of_f.from[j];
            const int c_code = piece_at(c);
            const int w = value(c_code);
            if (is_king(c_code) && full_count(f, enemy) != 0) continue;

            int b = 0;
            bool slider_mark = false;
            bool pin_mark = false;
            if (n <= d) {
                // The capture can be answered: the exchange balance.
                b = s + 4 * (m - w) + 1;
                const int first_defender = attacker(f, enemy, 0);
                if (d == 1) b += 4 * threat_value(first_defender, f);
                const int first_own = value(piece_at(attacker(f, side, 0)));
                const int defender_value = value(piece_at(first_defender));
                if (n > 1 && j >= 2 && first_own < defender_value)
                    b += 4 * (defender_value - first_own);
                if (c == t && f_kind != kind_pawn && b < s / 4) {
                    b = s / 4;
                } else if (b <= 0) {
                    const bool hopeless =
                        b < -30 || (!is_piece(piece_at(t)) && f_kind == kind_pawn &&
                                    is_major_kind(kind_of(c_code)));
                    if (search_depth > search_width && n == 1 && hopeless) continue;
                    b = 0;
                }
            } else if (d == 0) {
                b = s + 4 * m;
                if (n == 1) {
                    // An enemy slider whose line through C reaches F takes back once C has
                    // moved.
                    const int ce = count(c, enemy);
                    for (int k = 0; k < ce && !slider_mark; ++k) {
                        const int e = attacker(c, enemy, k);
                        if (e == f) continue;
                        const int ek = unpromoted_kind(piece_at(e));
                        if ((ek == kind_lance || ek == kind_bishop || ek == kind_rook) &&
                            slider_line_through(e, c, f))
                            slider_mark = true;
                    }
                }
            } else {
                const int e = value(piece_at(attacker(f, enemy, 0)));
                b = w > m + e ? s + 4 * (m + e - w) : s + 4 * m;
            }

            // Pin release: C pins an enemy piece that defends F only in the full map; once C
            // has taken, that piece is free to take back.
            if (d == n - 1 && full_count(f, enemy) != d) {
                const pin_list_t& pins = pin_list[ei];
                for (int p = 0; p < pins.count; ++p) {
                    if (pins.entry[p].pinner != c) continue;
                    if (pins.entry[p].square == attack_map.full.attacker(f, ei, 0)) {
                        b -= 4 * w;
                        pin_mark = true;
                    }
                    break;
                }
            }

            const int tv = threat_value(c, f);
            if (f_kind >= 6) {
                b *= 2;
            } else if (4 * tv > b) {
                continue;  // the capturing piece threatens more where it stands
            }
            if (c == t) {
                if (f_kind >= 4 && d == 0 && !slider_mark && !pin_mark && tv == 0) result = 1;
                b *= 2;
            }
            if (b < 0) b = 0;
            add_promo(c, f, b);
            threat_max = std::max(threat_max, std::min(b, s) / 4);
        }
    }
    return result;
}

namespace {

// A drop square for a silver or gold attacking an undefended rook: empty, and when the enemy
// attacks it the side holds it at least as often and the enemy's first attacker there is a
// big piece or the king (which will not take into the side's guard).
bool rook_attack_drop_square(int q, int side) {
    if (!is_board_square(q) || piece_at(q) != empty_code) return false;
    const int enemy = opponent_of(side);
    const int ec = count(q, enemy);
    if (ec == 0) return true;
    if (count(q, side) < ec) return false;
    const int k = kind_at(attacker(q, enemy, 0));
    return k == kind_king || is_major_kind(k);
}

void drop_gold_and_silver(int q, int side, int s) {
    if (!rook_attack_drop_square(q, side)) return;
    for (int kind : {kind_silver, kind_gold})
        if (const int slot = hand_slot_of(side, kind)) add(slot, q, s);
}

// Counter-drops around the squares the threatened piece can go to that a single enemy piece
// holds.
void counter_drops(int t, int side, int s) {
    const int enemy = opponent_of(side);
    const int pawn_slot = hand_slot_of(side, kind_pawn);
    sq_list dests;
    move_targets(t, side, dests);
    for (int qi = 0; qi < dests.count; ++qi) {
        const int q = dests.square[qi];
        if (count(q, enemy) != 1) continue;
        const int p = attacker(q, enemy, 0);
        const int pk = kind_at(p);
        const bool holds_gold_or_silver =
            hand_slot_of(side, kind_silver) || hand_slot_of(side, kind_gold);
        if ((pk == kind_king || is_major_kind(pk)) && holds_gold_or_silver) {
            const int back = back_step(side);
            for (int sign : {1, -1}) {
                for (int k = 1; k <= 2; ++k) {
                    const int r = q + sign * 10 * k;
                    if (!is_board_square(r)) continue;
                    if (piece_at(r) != make_piece(enemy, kind_rook) || count(r, enemy) != 0)
                        continue;
                    if (k == 1) drop_gold_and_silver(q + back, side, s);
                    drop_gold_and_silver(q + sign * 10 + back, side, s);
                }
            }
        }
        if (pk == kind_lance || is_major_kind(pk)) {
            const int dir = step_between(q, p);
            if (dir == no_step) continue;
            for (int l = q; is_board_square(l) && piece_at(l) == empty_code; l += dir) {
                if (count(l, side) == 0 || has_pawn_in_file(l, side)) continue;
                const int front = piece_at(l + forward_step(side));
                if (is_enemy_piece(front, side) && kind_of(front) != kind_pawn)
                    add(pawn_slot, l, s);
            }
        } else if (pk == kind_silver) {
            const int l = p + back_step(side);
            if (is_board_square(l) && piece_at(l) == empty_code &&
                (count(l, enemy) <= 1 || count(l, side) > 0) && !has_pawn_in_file(l, side))
                add(pawn_slot, l, s);
        }
    }
}

// True when the side's piece on q is worth using: not defended only by T while the enemy
// attacks it.
bool free_to_move(int q, int side) {
    return !(count(q, side) == 1 && count(q, opponent_of(side)) > 0);
}

}  // namespace

int gen_counter_capture(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side)) return 0;
    if (is_expendable_lance_knight(t)) return 0;
    const int before = cur_movlist().count;
    if (hand_slot_of(side, kind_pawn)) counter_drops(t, side, s);

    s /= 2;
    sq_list protected_squares;
    piece_control(t, protected_squares);
    for (int i = 0; i < protected_squares.count; ++i) {
        const int q = protected_squares.square[i];
        const int k_code = piece_at(q);
        if (!side_piece_at(q, side) || kind_of(k_code) == kind_pawn || !free_to_move(q, side))
            continue;
        sq_list moves;
        move_targets(q, side, moves);
        for (int m = 0; m < moves.count; ++m) {
            const int x = moves.square[m];
            if (!is_enemy_piece(piece_at(x), side)) continue;
            const int h = value(piece_at(x)) + s - value(k_code);
            if (h > 0) add_promo(q, x, h);
        }
    }

    if (cur_ply >= search_width - 1 || kind_at(a) == kind_at(t)) {
        return cur_movlist().count - before;
    }
    const int t_kind = kind_at(t);
    const int quiet_priority = std::max(s - capture_value[t_kind], 0);
    for (int i = 0; i < protected_squares.count; ++i) {
        const int q = protected_squares.square[i];
        if (!side_piece_at(q, side) || kind_at(q) >= t_kind || !free_to_move(q, side)) continue;
        sq_list moves;
        move_targets(q, side, moves);
        for (int m = 0; m < moves.count; ++m) {
            const int x = moves.square[m];
            const int e = estimate_move_value(q, x, side);
            if (e > 0 && e >= s / 4) add_promo(q, x, quiet_priority);
        }
    }
    return cur_movlist().count - before;
}

void gen_guarded_pawn_strike(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side)) return;
    const int slot = hand_slot_of(side, kind_pawn);
    if (!slot) return;
    // Sente's steps; gote's are negated.
    static constexpr int knight_steps[] = {-12, 8};
    static constexpr int silver_steps[] = {-1, 9, -11};
    const int kind = kind_at(t);
    const int* steps = nullptr;
    int n = 0;
    if (kind == kind_knight) {
        steps = knight_steps;
        n = 2;
    } else if (kind == kind_silver) {
        steps = silver_steps;
        n = 3;
    } else {
        return;
    }
    const int sign = side ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        const int q = step_from(t, sign * steps[i]);
        if (!is_board_square(q) || piece_at(q) != empty_code) continue;
        const int front = ply_board[cur_ply][q + forward_step(side)];
        if (!is_enemy_piece(front, side) || kind_of(front) == kind_pawn) continue;
        if (has_pawn_in_file(q, side) || is_pawn_drop_mate(slot, q)) continue;
        add(slot, q, s);
    }
}

}  // namespace quendo
