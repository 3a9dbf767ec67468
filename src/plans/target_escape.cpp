// The target generator that answers a threat by moving the threatened piece away: every
// destination is scored by what the piece keeps there and what it risks, the best are added.
#include <algorithm>

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "plans/king_danger.h"
#include "plans/target_generators.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace {

struct escape_row {
    int to;
    int priority;
};

// 3 - distance, by the distance to the nearer king (0..8).
int king_distance_term(int square) {
    int d = std::min(distance(square, king_square(sente)), distance(square, king_square(gote)));
    d = std::min(d, 8);
    return 3 - d;
}

// The slide flag of the piece code's step (0 when the piece has no such step).
int slides_along(int code, int step) {
    const int kind = code & 0x0F;
    for (int i = 0; i < piece_step_count[kind]; ++i)
        if (signed_step(code, i) == step) return piece_slides[kind][i];
    return 0;
}

bool is_pawn_or_tokin(int code) {
    return is_piece(code) && (kind_of(code) == kind_pawn || kind_of(code) == kind_tokin);
}

// The corner shapes of the lance rules, in sente's squares (gote's through `oriented`): the
// corner, the square in front of it, the attacker's square beside it, the guard's square two
// in front and the square diagonally in front.
struct corner_shape {
    int corner, front, attacker, guard, diagonal;
};
constexpr corner_shape corner_shapes[] = {{99, 98, 89, 97, 88}, {19, 18, 29, 17, 28}};

// The lance in the corner that stays against a gold-moving attacker beside it: its own pawn
// or knight two in front keeps the square in front under a single guard while the enemy holds
// the diagonal square.
bool corner_lance_stays(int a, int t, int side) {
    const int enemy = opponent_of(side);
    for (const corner_shape& c : corner_shapes) {
        if (t != oriented(side, c.corner) || a != oriented(side, c.attacker)) continue;
        const int guard = piece_at(oriented(side, c.guard));
        const bool guard_ok = is_piece(guard) && owner_of(guard) == side &&
                              (kind_of(guard) == kind_pawn || kind_of(guard) == kind_knight);
        const int diagonal = oriented(side, c.diagonal);
        if (guard_ok && count(oriented(side, c.front), side) == 1 &&
            count(diagonal, side) < count(diagonal, enemy))
            return true;
    }
    return false;
}

// The corner lance's step to the square in front, which the gold-mover beside it follows
// while the enemy is stronger on the diagonal square.
bool corner_lance_step_refused(int a, int t, int r, int side) {
    const int enemy = opponent_of(side);
    for (const corner_shape& c : corner_shapes) {
        const int corner = oriented(side, c.corner);
        const int front = oriented(side, c.front);
        if (t != corner || r != front || a != oriented(side, c.attacker)) continue;
        const int diagonal = oriented(side, c.diagonal);
        const bool weak = count(corner, side) > 0 || count(front, side) <= 1;
        const int held = piece_at(diagonal);
        const bool open = held == empty_code || owner_of(held) == side;
        if (weak && open && count(diagonal, enemy) > count(diagonal, side)) return true;
    }
    return false;
}

}  // namespace

int gen_target_escape(int a, int t, int s, int side, int index) {
    // A promotion threat (T empty) has no piece to move away.
    if (!threat_is_current(a, t, side) || !side_piece_at(t, side)) return 0;
    const int enemy = opponent_of(side);
    const int ei = side_index(enemy);
    sq_list dests;
    if (move_targets(t, side, dests) == 0) return 0;

    const int t_code = piece_at(t);
    const int kt = kind_of(t_code);
    const int a_code = piece_at(a);
    const int ka = kind_of(a_code);
    const int vt = value(t_code);
    int dir = step_between(t, a);
    if (dir == no_step) dir = 0;

    if (kt == kind_lance && is_gold_mover_kind(ka) && corner_lance_stays(a, t, side)) return 0;

    int d = s / 4;
    if (is_expendable_lance_knight(t)) {
        if (game_stage < 3)
            d -= 2;
        else if (search_depth < 3 && kt == kind_lance)
            d -= 7;
        else if (kt == kind_lance)
            return 0;
        else
            d -= 4;
    }

    // G: the attack comes along a line the escape may follow.
    int g = 1;
    if (ka == kind_bishop) {
        const int behind = t - dir;
        if (kt == kind_pawn && dir && ply_board[cur_ply][behind] != wall_code &&
            count(behind, side) == 0 && promotion_status_at(a, behind) != promo_never)
            return 0;
    } else if (ka != kind_lance && ka != kind_rook && dir && is_piece(piece_at(t + dir))) {
        g = slides_along(a_code, -dir);
    }

    // P: what the attacker gains by promoting as it takes a pawn, lance or knight.
    int p = 0;
    if ((kt == kind_pawn || kt == kind_lance || kt == kind_knight) &&
        promotion_status_at(a, t) != promo_never) {
        if (kt == kind_pawn && ka == kind_bishop) return 0;
        p = promo_gain[a_code & 0x0F];
    }

    // F: the attacker forks this piece and another.
    bool fork = false;
    const capture_list_t& threats = capture_list[1];
    for (int i = 0; i < threats.count && i < capture_list_capacity; ++i)
        if (threats.entry[i].attacker == a && threats.entry[i].target != t) fork = true;

    const int own_king = king_square(side);
    const int enemy_king = king_square(enemy);
    const int first_own_of_t = attacker(t, side, 0);
    escape_row rows[sq_list_capacity];
    int row_count = 0;
    // What moving the target to each row's square gives the opponent: nothing in the loop
    // changes the board or the maps (move_gives_check puts back its square), so the target's
    // walk is done once for all the rows.
    kept_threat_walk t_threat(t);
    int full = 0;
    bool far_tokin = false;

    for (int di = 0; di < dests.count; ++di) {
        const int r = dests.square[di];
        if (r == a) continue;
        if (kt == kind_king) {
            if (full_count(r, enemy) > 0) continue;
        }
        if (kt == kind_lance) {
            if (edge_rank_drop_ok(t, r, side, ei)) continue;
            if (is_gold_mover_kind(ka) && piece_at(r) == empty_code &&
                corner_lance_step_refused(a, t, r, side))
                continue;
        } else if (rook_side_pawn_capture_ok(side, t, r)) {
            continue;
        }

        const int x = piece_at(r);
        const int vx = value(x);
        const int own = count(r, side);
        const int opp = count(r, enemy);
        const int q = attacker(r, enemy, 0);
        const int q_code = piece_at(q);
        const int q_kind = is_piece(q_code) ? kind_of(q_code) : 0;
        const int first_own_of_r = attacker(r, side, 0);
        int w = 0;

        // What the row reaches next: 0 the occupied-or-outnumbered rules, 1 the adjustments,
        // 2 the check and threat stage, 3 storing.
        enum { occupied_rules, adjust, check_stage, store } next = occupied_rules;

        // The first enemy attacker's threat value, asked at most once a row.
        int tq = -1;
        if (x == empty_code && opp >= own) {
            tq = threat_value(q, r);
            if (opp > 0 && opp == own && ((2 * tq >= vt && tq > 0) || opp < full_count(r, side))) {
                w = d;
                next = check_stage;
            } else if (kt == kind_lance && own == 1 && rank_of(oriented(side, r)) > 3) {
                continue;
            } else if (kt == kind_pawn && opp >= 2 && kind_of(q_code) == kind_lance &&
                       kind_at(attacker(q, enemy, 0)) == kind_lance && r + dir != q &&
                       kind_at(first_own_of_t) != kind_lance && [&] {
                           for (int i = 0; i < own; ++i) {
                               const int o = attacker(r, side, i);
                               if (o == t) continue;
                               const int k = unpromoted_kind(piece_at(o));
                               if (k == kind_pawn || k == kind_lance || k == kind_knight)
                                   return false;
                           }
                           return true;
                       }()) {
                continue;
            } else if (own > 0 && is_pawn_or_tokin(piece_at(first_own_of_r))) {
                if (own == 1 && cur_ply >= 2 &&
                    !(game_stage < 2 && opp_best_gain < 3 && cur_ply < 4))
                    continue;
                if (q_kind != kind_pawn) {
                    w = d;
                    next = check_stage;
                }
            } else {
                if (own == 1 && kt >= 6) continue;
                if (is_major_kind(kt) && own >= 2 && is_major_kind(q_kind)) {
                    w = d;
                } else {
                    if (cur_ply > 1 && (search_depth > 2 || kt != kind_knight)) continue;
                    w = d - vt;
                    if (w < 1) w = (kt == kind_pawn || kt == kind_tokin) ? 2 : 1;
                }
                next = check_stage;
            }
        }

        if (next == occupied_rules && opp > 0) {
            if (opp == 1 && (tq >= 0 ? tq : threat_value(q, r)) > vt) {
                w = d;
                next = check_stage;
            } else if (kt != kind_pawn && x == empty_code && q_kind == kind_pawn) {
                if (cur_ply == 0 && opp < own)
                    w = 1;
                else if (search_depth <= 3 && kt == kind_knight && opp < own)
                    w = 2;
                else
                    continue;
                next = check_stage;
            } else if (is_piece(x) && kind_of(x) == kind_pawn && own <= opp && cur_ply != 0 &&
                       (cur_ply > 1 || kt > 5) && (search_depth > 5 || kt > 3) &&
                       (game_stage > 1 || full > 0 || search_depth > 4 || kt != kind_silver)) {
                continue;
            } else if (ka == kind_tokin && x == empty_code && q == a) {
                continue;
            }
        }
        if (next == occupied_rules) {
            next = adjust;
            if (kt == kind_bishop && ka == kind_lance && kind_at(first_own_of_t) == kind_lance &&
                x != empty_code) {
                w = d + vx + capture_value[kind_lance] - capture_value[kind_bishop];
                next = check_stage;
            } else if (g == 1 && dir && r - t == -dir) {
                if (x == empty_code && own - 1 <= opp) continue;
                w = opp + 1 < own ? vx + d : vx - vt + d;
            } else if (opp < own) {
                if (opp == 0) {
                    w = vx + d;
                    if (promotion_status_at(t, r) != promo_never) w += promo_gain[t_code & 0x0F];
                    if (game_stage >= 2 && kt == kind_tokin && is_piece(x) &&
                        kind_of(x) >= kind_lance && distance(t, own_king) > 4 &&
                        distance(t, enemy_king) > 4)
                        far_tokin = true;
                } else {
                    int e = value(q_code) + vx - vt + d;
                    const int helper = first_own_of_r;
                    if (helper != t && promotion_status_at(helper, r) != promo_never) {
                        e += promo_gain[piece_at(helper) & 0x0F];
                        if (kind_at(helper) == kind_pawn && distance(r, enemy_king) <= 2) e += 10;
                    }
                    w = std::min(e, vx + d);
                }
            } else {
                int v2 = vx;
                if (is_piece(x) && (kind_of(x) == kind_gold || kind_of(x) == kind_silver) &&
                    distance(r, enemy_king) <= 2)
                    v2 += 5;
                w = v2 - vt + d;
                if (w > 0 || x == empty_code || kind_of(x) == kind_pawn) {
                    if (w < 1 && own > 0 && is_pawn_or_tokin(piece_at(first_own_of_r))) w = 2;
                } else {
                    const bool may_promote =
                        (kt == kind_pawn || kt == kind_rook || kt == kind_bishop) &&
                        promotion_status_at(t, r) != promo_never;
                    if (move_gives_check(t, may_promote ? r | promote_flag : r)) {
                        w = fork && x != empty_code ? 3 * v2 + 4 * d : v2 + 2 * d;
                        next = store;
                    } else {
                        w = 1;
                    }
                }
            }
        }

        if (next == adjust) {
            w -= p;
            if (w < 0) {
                if (x == empty_code) continue;
                w = 0;
            }
            if (kt == kind_silver && ka == kind_knight) {
                const int o_step = side ? 1 : -1;  // sente's offsets, negated for gote
                const int rel = (r - t) * o_step;
                if (a == t - 12 * o_step) {
                    if (rel == -9 || rel == -11) w += 3;
                } else if (rel == 9 || rel == 11) {
                    w += 3;
                }
            }
            next = check_stage;
        }

        if (next == check_stage) {
            w *= 4;
            const bool may_promote = (kt == kind_pawn || kt == kind_rook || kt == kind_bishop) &&
                                     promotion_status_at(t, r) != promo_never;
            if (move_gives_check(t, may_promote ? r | promote_flag : r)) {
                if (fork && x != empty_code) w += vx;
            } else {
                int tv = t_threat.value(r);
                if (tv <= 0) {
                    if (w >= 4 * d) ++full;
                } else {
                    tv *= search_depth < 7 ? 2 : 4;
                    if (w < tv) continue;
                    w -= tv;
                }
            }
        }

        if (fork && x != empty_code) w += vx;
        if (game_stage >= 2 && (kt == kind_silver || kt == kind_gold))
            w += king_distance_term(t) - king_distance_term(r);
        rows[row_count++] = escape_row{r, w};
    }

    // Highest first; equal priorities keep their order.
    for (int i = 1; i < row_count; ++i) {
        const escape_row row = rows[i];
        int j = i;
        while (j > 0 && rows[j - 1].priority < row.priority) {
            rows[j] = rows[j - 1];
            --j;
        }
        rows[j] = row;
    }

    for (int i = 0; i < row_count; ++i) {
        const int n = i + 1;
        const bool below_half = rows[i].priority < rows[0].priority / 2;
        if (cur_ply == 0) {
            if (below_half && is_major_kind(kt) && n > 4) break;
        } else if (search_depth < 2) {
            if (below_half && n > 4) break;
        } else if (below_half && n > 3) {
            break;
        }
        if (far_tokin && index > 1 && piece_at(rows[i].to) == empty_code) break;
        add_promo(t, rows[i].to, rows[i].priority);
    }
    return full;
}

}  // namespace quendo
