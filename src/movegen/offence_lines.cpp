// Line attacks and pawn pressure: slider lines, pressure on pawns and lines, the promotion
// square, bishop drops at golds and on pin lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/node_state.h"

namespace quendo {

namespace {

int free_count(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
bool in_enemy_camp(int side, int v) {
    return side ? rank_of(v) <= 3 : rank_of(v) >= 7;
}

}  // namespace

namespace {

int value_of(int code) {
    return capture_value[code & 0x0F];
}
bool bishop_kind(int code) {
    const int k = kind_of(code);
    return k == kind_bishop || k == kind_horse;
}
bool rook_kind(int code) {
    const int k = kind_of(code);
    return k == kind_rook || k == kind_dragon;
}
// The kinds that share the slider's line: a lance shares its file with lances and the rook kind.
bool line_kind(int slider, int code) {
    if (kind_of(slider) == kind_lance) return kind_of(code) == kind_lance || rook_kind(code);
    return bishop_kind(slider) ? bishop_kind(code) : rook_kind(code);
}
bool on_line(int from, int to, int step) {
    const int d = step_between(from, to);
    return d == step || d == -step;
}
bool diagonal_step(int d) {
    return d == 9 || d == -9 || d == 11 || d == -11;
}
// The value a slider's attack must reach: half the node's swing near the frontier, all of it
// deeper.
bool below_swing(int value) {
    return search_depth < 2 ? value < best_gain / 2 - 1 : value < best_gain - 1;
}
// value less the threat of moving the piece, when that threat is positive, kept in 0..40.
int less_threat(int value, int from, int to) {
    const int threat = threat_value(from, to);
    return std::clamp(threat > 0 ? value - threat : value, 0, 40);
}

// A drop on the empty square behind an enemy piece on the slider's line, so that the piece
// cannot step back out of the line; the dropped kind is worth no more than the enemy's cheapest
// taker of the square.
void attack_behind_line_piece(int side, int b, int step) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int enemy = opponent_of(side);
    const int e = b + step;
    if (!is_board_square(e) || cur_board[e] != empty_code) return;
    sq_list targets;
    move_targets(b, enemy, targets);
    if (!targets.contains(e)) return;
    const int theirs = free_count(e, oi);
    const int ours = free_count(e, si);
    // With no enemy attacker left in the free map (a pinned piece) there is no taker to weigh.
    if (theirs == 0 || theirs > ours + 1 || hand_total(si) == 0) return;
    const int y = value_of(cur_board[attack_map.free.first(e, oi)]);
    for (int k = kind_pawn; k <= kind_rook; ++k) {
        if (capture_value[k] > y) break;
        if (hand_count(si, k) == 0 || !can_place_piece(k, e, side)) continue;
        const int slot = hand_slot(si, k);
        if (k == kind_pawn && is_pawn_drop_mate(slot, e)) continue;
        if (k == kind_lance && rank_of(e) == (side ? 2 : 8) && hand_count(si, kind_pawn) > 0 &&
            can_place_piece(kind_pawn, e, side))
            continue;
        int t = estimate_move_value(slot, e, side);
        if ((k > kind_pawn && t <= 2) || best_gain >= t) continue;
        if (ours > 0 && theirs >= 2 &&
            y + value_of(cur_board[attack_map.free.attacker(e, oi, 1)]) <
                value_of(cur_board[attack_map.free.first(e, si)]) + capture_value[k])
            t /= 2;
        movlist_add_replace(slot, e, t);
    }
}

// The slider on s looks along step through its first piece bp: moving bp off the line opens the
// slider onto the piece x beyond (an attack that bp's own move adds to), or onto a square where
// the slider would promote.
void slider_line_attack(int side, int s, int step) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int slider = cur_board[s];
    int bp = s + step;
    while (is_board_square(bp) && cur_board[bp] == empty_code) bp += step;
    if (!is_board_square(bp)) return;
    const int bcode = cur_board[bp];
    if (is_enemy_piece(bcode, side)) {
        attack_behind_line_piece(side, bp, step);
        return;
    }
    if (line_kind(slider, bcode)) return;
    int x = bp + step;
    while (is_board_square(x) && cur_board[x] == empty_code) x += step;
    const int xcode = is_board_square(x) ? cur_board[x] : wall_code;
    const bool b_king = is_king(bcode);
    const bool b_pawn = kind_of(bcode) == kind_pawn;

    if (is_enemy_piece(xcode, side)) {
        if (free_count(s, si) == 0 &&
            (kind_of(xcode) == kind_of(slider) || line_kind(slider, xcode)))
            return;
        const bool flag = cur_ply <= 1 && kind_of(bcode) <= kind_gold &&
                          (game_stage <= 2 || bishop_kind(xcode) || rook_kind(xcode));
        const int xv = value_of(xcode);
        if (is_king(xcode) || free_count(x, si) == free_count(x, oi)) {
            if (below_swing(xv)) return;
            sq_list targets;
            move_targets(bp, side, targets);
            for (int i = 0; i < targets.count; ++i) {
                const int o = targets.square[i];
                if (b_king) {
                    if (is_attacked(o, opponent_of(side))) continue;
                } else if (free_count(o, oi) != 0 && attack_map.free.first(o, oi) == x &&
                           !(cur_ply == 0 && b_pawn) &&
                           !(unpromoted_kind(bcode) < unpromoted_kind(xcode) &&
                             free_count(o, si) >= 2)) {
                    continue;
                }
                if (on_line(bp, o, step)) continue;
                if (xv < value_of(bcode) && !is_safe_move(bp, o)) continue;
                const int u = less_threat(xv, bp, o);
                if (cur_ply > 0 && u == 0) continue;
                if (is_king(xcode)) {
                    const int p = promotion_status(bp, o, bcode);
                    if (p != 0) movlist_add_tagged(bp, promote_to(o), u + 1, 2);
                    if (p <= 1) movlist_add_tagged(bp, o, u, 2);
                } else {
                    movlist_add_promo_replace(bp, o, u);
                }
            }
            return;
        }
        const int defenders = free_count(x, oi);
        if (free_count(x, si) != 0 || !(defenders == 1 || (flag && defenders > 0))) return;
        if (below_swing(xv)) return;
        const int w = std::min(xv / 2, 40);
        const int defender = attack_map.free.first(x, oi);
        const int n = list_move_targets(bp, side);
        const sq_list targets = target_list;
        for (int i = 0; i < n && i < targets.count; ++i) {
            const int o = targets.square[i];
            const int theirs = free_count(o, oi);
            if (b_king && theirs != 0) continue;
            if (o == defender) {
                movlist_add_promo_replace(bp, o, w);
                continue;
            }
            if (on_line(bp, o, step)) continue;
            if (theirs != 0) {
                const int first = attack_map.free.first(o, oi);
                if (first == x) continue;
                if (theirs == 1 && first == defender) {
                    movlist_add_promo_replace(bp, o, w);
                    continue;
                }
            }
            if (flag) {
                const bool weak =
                    theirs >= free_count(o, si) ||
                    (theirs != 0 && kind_of(cur_board[attack_map.free.first(o, oi)]) == kind_pawn);
                movlist_add_promo_replace(bp, o, weak ? 1 : w);
            } else if (kind_of(slider) == kind_lance && (bishop_kind(xcode) || rook_kind(xcode))) {
                if (rook_kind(xcode) && free_count(s, si) == 0 && !piece_can_reach(xcode, s, o))
                    continue;
                movlist_add_promo_replace(bp, o, 1);
            }
        }
        return;
    }

    // x is the side's own piece or the wall: open a promotion square for an unpromoted bishop
    // or rook.
    if (kind_of(slider) != kind_bishop && kind_of(slider) != kind_rook) return;
    const int gain = promo_gain[kind_of(slider)];
    const bool gate = (best_gain < 20 && game_stage < 3) || !in_enemy_camp(side, s);
    for (int q = bp + step; is_board_square(q) && cur_board[q] == empty_code; q += step) {
        if (promotion_status_at(s, q) == 0 || free_count(q, oi) != 0) continue;
        sq_list targets;
        move_targets(bp, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int o = targets.square[i];
            if (on_line(bp, o, step)) continue;
            const int theirs = free_count(o, oi);
            if (b_king) {
                if (theirs != 0) continue;
            } else if (theirs != 0 && attack_map.free.first(o, oi) == q &&
                       !(cur_ply == 0 && b_pawn)) {
                continue;
            }
            if (search_depth > 1 && kind_of(slider) == kind_bishop &&
                unpromoted_kind(bcode) > kind_knight && theirs != 0 && free_count(o, si) == 1)
                continue;
            int c = less_threat(gain, bp, o);
            if (cur_ply > 0 && c == 0) continue;
            if (theirs == 0 && free_count(o, si) == 1 && free_count(bp, oi) != 0 &&
                bishop_kind(cur_board[attack_map.free.first(bp, oi)]) &&
                diagonal_step(step_between(bp, o))) {
                c -= value_of(bcode);
                if (c < 0) continue;
            }
            if (!gate) continue;
            if (below_swing(c)) return;
            movlist_add_promo_replace(bp, o, c);
        }
    }
}

}  // namespace

// Every slider of the side looks through its first piece along each of its lines.
void gen_slider_line_attacks(int side) {
    for (int slot = 1; slot <= 38; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s)) continue;
        const int code = cur_board[s];
        if (!is_side_piece(code, side)) continue;
        const int k = kind_of(code);
        if (k == kind_lance) {
            slider_line_attack(side, s, side ? -1 : 1);
        } else if (k == kind_bishop || k == kind_horse) {
            for (const int step : {-11, -9, 9, 11}) slider_line_attack(side, s, step);
        } else if (k == kind_rook || k == kind_dragon) {
            for (const int step : {-10, -1, 1, 10}) slider_line_attack(side, s, step);
        }
    }
}

namespace {

// The side's free attackers of the square, an entry equal to one of the two before it (a
// front piece listed again for the slider behind it) left out.
template <typename F>
void for_each_attacker(int square, int index, F&& visit) {
    const int n = free_count(square, index);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(square, index, i);
        if (i >= 1 && attack_map.free.attacker(square, index, i - 1) == a) continue;
        if (i >= 2 && attack_map.free.attacker(square, index, i - 2) == a) continue;
        visit(a);
    }
}

// The step from a towards b when they share a file, rank or diagonal, else 0.
int unit_step(int a, int b) {
    const int df = file_of(b) - file_of(a);
    const int dr = rank_of(b) - rank_of(a);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return 0;
    return ((df > 0) - (df < 0)) * 10 + ((dr > 0) - (dr < 0));
}
bool orthogonal_step(int d) {
    return d == 1 || d == -1 || d == 10 || d == -10;
}
int king_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
// A square the walk cannot go past: off the board, held, or attacked by the enemy.
bool walk_ends_at(int q, int enemy_index) {
    return !is_board_square(q) || cur_board[q] != empty_code || free_count(q, enemy_index) != 0;
}

// king_zone_attack_level reads the enemy and its king from plan_context; the pressure on pawns
// asks it for the offence side, and puts the detector's context back afterwards.
int zone_level_for(int side, int square) {
    const plan_context_t saved = plan_context;
    plan_context.enemy_index = offence_context.offence_enemy_index;
    plan_context.enemy_king_sq = offence_context.offence_enemy_king_sq;
    const int level = king_zone_attack_level(side, square);
    plan_context = saved;
    return level;
}

// A copy of attack_move_list, which threat_value and the next gen_attack_moves may refill.
struct attack_moves_copy {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
    attack_moves_copy() : count(attack_move_list.count) {
        std::copy(attack_move_list.entry, attack_move_list.entry + count, entry);
    }
};

// The side's own piece on q stands between the attacker on r and a rook or dragon of the side
// further along step v: each move of it off that rook's line lets the rook back the attacker.
void move_blocker_off_rook_line(int side, int q, int r, int v) {
    if (!is_board_square(q) || !is_side_piece(cur_board[q], side)) return;
    const int si = side_index(side);
    const int oi = 1 - si;
    const bool king = is_king(cur_board[q]);
    for_each_attacker(q, si, [&](int rook) {
        if (rook == r || !rook_kind(cur_board[rook]) || unit_step(q, rook) != v) return;
        sq_list targets;
        move_targets(q, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int o = targets.square[i];
            const int d = unit_step(rook, o);
            if (d == v || d == -v) continue;
            if (king && attack_map.full.count(o, oi) != 0) continue;
            movlist_add_promo(q, o, 50);
        }
    });
}

// Attacks on an enemy pawn the side attacks: moves that attack it again (at least as cheap as
// its defence), and a bishop behind a diagonal attacker. The base priority l grows by 3 with
// each silver or gold attack on a pawn just in front of the enemy king.
void pressure_on_pawn(int side, int pawn, int& l, int e) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int ek = offence_context.offence_enemy_king_sq;
    const int forward = side ? -1 : 1;
    const bool before_king = is_board_square(ek) && std::abs(file_of(pawn) - file_of(ek)) <= 2 &&
                             (rank_of(pawn) - rank_of(ek)) * -forward >= 1 &&
                             (rank_of(pawn) - rank_of(ek)) * -forward <= 2;
    const int first_attacker = attack_map.free.first(pawn, si);

    gen_attack_moves(pawn, side, 0);
    sort_attack_moves();
    const attack_moves_copy moves;
    int added = 0;
    for (int i = 0; i < moves.count; ++i) {
        const attack_move_entry& m = moves.entry[i];
        if (m.score < 50 || m.score - threat_value(m.from, m.to) < 50) continue;
        const int mover = cur_board[m.from];
        if (e != 0 && value_of(cur_board[attack_map.free.first(pawn, oi)]) + l -
                              std::min(value_of(cur_board[first_attacker]), value_of(mover)) <
                          0)
            continue;
        if ((kind_of(mover) == kind_silver || kind_of(mover) == kind_gold) && before_king) l += 3;
        if (e == 0 && kind_of(mover) == kind_pawn) continue;
        if (l < best_gain / 4) continue;
        const int before = cur_movlist().count;
        movlist_add_replace(m.from, m.to, l);
        added += cur_movlist().count - before;
        if (cur_ply > 0 && added >= 5) break;
    }

    // A bishop placed on the diagonal behind a diagonal attacker backs it.
    const int bishop = hand_slot(si, kind_bishop);
    const int next_to_king = king_distance(pawn, ek) == 1 ? 5 : 0;
    for_each_attacker(pawn, si, [&](int a) {
        const int code = cur_board[a];
        if (kind_of(code) == kind_knight || is_king(code)) return;
        const int back = unit_step(pawn, a);
        if (!diagonal_step(back)) return;
        const int t =
            l + (promotion_status_at(a, pawn) != 0 ? promo_gain[kind_of(code)] : 0) + next_to_king;
        for (int q = a + back; is_board_square(q) && cur_board[q] == empty_code; q += back) {
            if (free_count(q, oi) != 0) continue;
            if (l < best_gain / 4) continue;
            if (hand_count(si, kind_bishop) != 0) movlist_add_replace(bishop, q, t);
            for_each_attacker(q, si, [&](int b) {
                if (bishop_kind(cur_board[b])) movlist_add_promo(b, q, t);
            });
        }
    });
}

// An enemy piece attacked once and defended once along a rank or file: a second rook behind
// the attacker wins it. Rooks on the board step onto the line, a rook in hand is dropped on its
// far end, and an own piece in the way steps off it.
void pressure_on_piece(int side, int target) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int ek = offence_context.offence_enemy_king_sq;
    const int code = cur_board[target];
    int o = value_of(code);
    if ((kind_of(code) == kind_gold || kind_of(code) == kind_silver) &&
        king_distance(target, ek) <= 2)
        o += 2;
    const int a = attack_map.free.first(target, si);
    const int a_code = cur_board[a];
    if (is_king(a_code)) return;
    const int k = kind_of(a_code);
    if (!(k == kind_rook || k == kind_gold || k == kind_lance || is_promoted(a_code))) return;
    const int back = unit_step(target, a);
    if (!orthogonal_step(back)) return;
    const int rook = hand_slot(si, kind_rook);
    for (int q = a + back;; q += back) {
        if (is_board_square(q) && is_side_piece(cur_board[q], side)) {
            move_blocker_off_rook_line(side, q, a, back);
            return;
        }
        if (walk_ends_at(q, oi)) return;
        for_each_attacker(q, si, [&](int r) {
            if (r != a && rook_kind(cur_board[r])) movlist_add_promo(r, q, o);
        });
        if (hand_count(si, kind_rook) != 0 && walk_ends_at(q + back, oi))
            movlist_add_replace(rook, q, o);
    }
}

// An advanced pawn of the side whose front square is held level: a rook or lance behind it
// backs the push, worth the pawn's promotion.
void pressure_behind_pawn(int side, int pawn) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int ek = offence_context.offence_enemy_king_sq;
    const int forward = side ? -1 : 1;
    if (side ? rank_of(pawn) > 4 : rank_of(pawn) < 6) return;
    if (game_stage > 2 && !(is_board_square(ek) && std::abs(file_of(pawn) - file_of(ek)) <= 4))
        return;
    const int front = pawn + forward;
    if (free_count(front, si) != free_count(front, oi)) return;
    const int ahead = pawn + 2 * forward;
    if (is_board_square(ahead) && is_enemy_piece(cur_board[ahead], side) &&
        kind_of(cur_board[ahead]) == kind_pawn)
        return;
    const int m = promo_gain[kind_pawn];
    for (int q = pawn - forward; !walk_ends_at(q, oi); q -= forward) {
        if (hand_count(si, kind_rook) != 0) movlist_add(hand_slot(si, kind_rook), q, m);
        for_each_attacker(q, si, [&](int r) {
            if (kind_of(cur_board[r]) == kind_rook && rank_of(r) == rank_of(q))
                movlist_add(r, q, m);
        });
        if (hand_count(si, kind_lance) != 0 && walk_ends_at(q - forward, oi))
            movlist_add(hand_slot(si, kind_lance), q, m);
    }
}

}  // namespace

// Pressure on enemy pawns, on pieces held by one defender along a line, and behind the side's
// own advanced pawns.
void gen_pawn_and_line_pressure(int side) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int ek = offence_context.offence_enemy_king_sq;

    const bool pawns = !(game_stage > 2 && cur_ply > 1) &&
                       !(threat_max > 30 && own_best_gain > 20) &&
                       (search_depth <= 1 || threat_max <= 15 || own_best_gain <= 15);
    for (int slot = 18; pawns && slot >= 1; --slot) {
        const int pawn = cur_piece_list[slot];
        if (!is_board_square(pawn) || !is_enemy_piece(cur_board[pawn], side) ||
            kind_of(cur_board[pawn]) != kind_pawn)
            continue;
        const int c = free_count(pawn, si);
        if (c == 0) continue;
        const int e = free_count(pawn, oi);
        if (game_stage > 1 && e == 0 && king_distance(pawn, ek) > 3 &&
            zone_level_for(side, pawn) < 2)
            continue;
        int l = 0;
        if (c == e)
            l = value_of(cur_board[pawn]);
        else if (c == 1 && e == 0)
            l = 1;
        else
            continue;
        pressure_on_pawn(side, pawn, l, e);
    }

    for (int slot = 19; slot <= 38; ++slot) {
        const int target = cur_piece_list[slot];
        if (!is_board_square(target) || !is_enemy_piece(cur_board[target], side)) continue;
        if (free_count(target, si) != 1 || free_count(target, oi) != 1) continue;
        pressure_on_piece(side, target);
    }

    for (int slot = 1; slot <= 18; ++slot) {
        const int pawn = cur_piece_list[slot];
        if (!is_board_square(pawn) || !is_side_piece(cur_board[pawn], side) ||
            kind_of(cur_board[pawn]) != kind_pawn)
            continue;
        pressure_behind_pawn(side, pawn);
    }
}

// A promoted pawn, lance or knight in the enemy camp stands on the square one of the side's
// bishops or rooks could promote on: moving it away (safely) opens that square. The move
// straight back is left out for a rook, since it would stand on the rook's line again.
void gen_clear_promotion_square(int side) {
    const int si = side_index(side);
    for (int slot = 1; slot <= 26; ++slot) {
        const int v = cur_piece_list[slot];
        if (!is_board_square(v)) continue;
        const int code = cur_board[v];
        if (!is_side_piece(code, side) || !is_promoted(code) || !in_enemy_camp(side, v)) continue;
        int defender = 0;
        for (int i = 0; i < free_count(v, si); ++i) {
            const int a = attack_map.free.attacker(v, si, i);
            const int k = kind_of(cur_board[a]);
            if (k == kind_bishop || k == kind_rook) {
                defender = a;
                break;
            }
        }
        if (defender == 0 || in_enemy_camp(side, defender) || promotion_status_at(defender, v) == 0)
            continue;
        const int defender_code = cur_board[defender];
        const int gain = promo_gain[kind_of(defender_code)];
        const int behind = v + (side ? 1 : -1);
        sq_list targets;
        move_targets(v, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int o = targets.square[i];
            if (kind_of(defender_code) == kind_rook && o == behind) continue;
            if (!is_safe_move(v, o)) continue;
            movlist_add(v, o, gain);
        }
    }
}

// At the root only: a bishop dropped diagonally behind an advanced enemy gold, on the side of
// it the gold cannot step back to, attacks it where it cannot answer by taking.
void gen_bishop_drops_at_golds(int side) {
    if (cur_ply != 0) return;
    const int si = side_index(side);
    const int oi = 1 - si;
    if (hand_count(si, kind_bishop) == 0) return;
    const int bishop = hand_slot(si, kind_bishop);
    for (int slot = 31; slot <= 34; ++slot) {
        const int g = cur_piece_list[slot];
        if (!is_board_square(g) || !is_enemy_piece(cur_board[g], side)) continue;
        if (side ? rank_of(g) > 4 : rank_of(g) < 6) continue;
        const std::array<int, 2> behind =
            side ? std::array<int, 2>{g - 11, g + 9} : std::array<int, 2>{g - 9, g + 11};
        for (const int q : behind) {
            if (!is_board_square(q) || cur_board[q] != empty_code || free_count(q, oi) != 0)
                continue;
            movlist_add(bishop, q, 3);
        }
    }
}

// A bishop dropped behind an enemy piece next to the enemy king, on the line from the king
// through it, so that the piece is tied while something it alone defends is attacked. The
// neighbours are taken in seven of the eight king steps; the step toward rank 1 is not tried.
void gen_bishop_pin_drops() {
    const int side = offence_context.offence_side_colour;
    const int si = offence_context.offence_side_index;
    const int oi = offence_context.offence_enemy_index;
    const int ek = offence_context.offence_enemy_king_sq;
    if (ek == 0 || hand_count(si, kind_bishop) == 0) return;
    const int bishop = hand_slot(si, kind_bishop);
    static constexpr int steps[] = {-11, -1, 9, 10, 11, 1, -9};
    for (const int s : steps) {
        const int b = ek + s;
        if (!is_board_square(b) || !is_enemy_piece(cur_board[b], side)) continue;
        sq_list control;
        piece_control(b, control);
        int target = 0;
        for (int i = 0; i < control.count; ++i) {
            const int p = control.square[i];
            const int code = cur_board[p];
            if (!is_enemy_piece(code, side) || kind_of(code) == kind_pawn) continue;
            if (free_count(p, si) == 0 || free_count(p, oi) != 1) continue;
            target = p;
            break;
        }
        if (target == 0) continue;
        const int priority = capture_value[kind_of(cur_board[target])];
        for (int q = b + s; is_board_square(q) && cur_board[q] == empty_code; q += s) {
            if (free_count(q, oi) != 0) continue;
            movlist_add_replace(bishop, q, priority);
        }
    }
}

// For each empty square j the enemy holds by exactly one attacker more than the side, the
// enemy's first attacker E of j is also keeping a square l level (both sides equal there, l an
// enemy piece or a square where the side's pawn would promote). A drop on j that E takes pulls E
// off l, unless E would still control l from j. The dropped kind is at most the kind on l (one
// higher near the root), so that the trade is worth it; only a pawn when l is empty or the king.
int gen_tactical_drops(int side) {
    const int si = side_index(side);
    const int oi = 1 - si;
    if (hand_total(si) == 0) return 0;
    const int before = cur_movlist().count;
    for (int j = 11; j <= 99; ++j) {
        if (!is_board_square(j) || cur_board[j] != empty_code) continue;
        if (free_count(j, oi) != free_count(j, si) + 1) continue;
        const int e = attack_map.free.first(j, oi);
        sq_list control;
        piece_control(e, control);
        int l = 0;
        for (int i = 0; i < control.count && l == 0; ++i) {
            const int q = control.square[i];
            const int own = free_count(q, si);
            if (own == 0 || own != free_count(q, oi)) continue;
            const int code = cur_board[q];
            if (is_enemy_piece(code, side)) {
                l = q;
            } else if (code == empty_code) {
                const int p = attack_map.free.first(q, si);
                if (kind_of(cur_board[p]) == kind_pawn && promotion_status_at(p, q) != 0) l = q;
            }
        }
        if (l == 0) continue;
        std::array<std::uint8_t, board_bytes> board{};
        std::copy(cur_board, cur_board + board_bytes, board.begin());
        board[j] = cur_board[e];
        sq_list from_j;
        piece_control_on(board.data(), j, from_j);
        if (from_j.contains(l)) continue;

        int top = kind_pawn;
        const int held = cur_board[l] & 0x07;
        if (cur_board[l] != empty_code && held != 0) {
            top = held;
            if (cur_ply < 2 && top != kind_pawn && top != kind_rook) ++top;
        }
        for (int k = top; k >= kind_pawn; --k) {
            if (hand_count(si, k) == 0 || !can_place_piece(k, j, side)) continue;
            const int slot = hand_slot(si, k);
            if (k == kind_pawn && is_pawn_drop_mate(slot, j)) continue;
            if (k == kind_lance && rank_of(j) == (side ? 2 : 8) && hand_count(si, kind_pawn) > 0 &&
                can_place_piece(kind_pawn, j, side))
                continue;
            const int t = estimate_move_value(slot, j, side);
            if ((k != kind_pawn && t <= 2) || t <= own_best_gain || t <= opp_best_gain) continue;
            movlist_add_replace(slot, j, t);
        }
    }
    return cur_movlist().count - before;
}

}  // namespace quendo
