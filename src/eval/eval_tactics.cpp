// Tactical evaluation terms: see eval_tactics.h.
#include "eval/eval_tactics.h"

#include <algorithm>
#include <cstdint>

#include "movegen/material_tests.h"
#include "plans/king_danger.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

// Returns 0 both when the king's slot holds no board square and when the board does not show that
// side's king there. Callers test for 0 before using the result as a square.
int king_on_board(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// Takes a side index, not a side, so callers convert with side_index first.
int free_count(int square, int index) {
    return attack_map.free.count(square, index);
}

// An empty square is worth 0, which lets threat_stands compare a gain with whatever stands on a
// square without testing for a piece first.
int value_of(int code) {
    return is_piece(code) ? capture_value[kind_of(code)] : 0;
}

bool is_null_move(const search_line_entry& e) {
    return e.to == 0;
}

// The 99 for a missing king makes every "near the king" test fail, so king_on_board's 0 can be
// passed straight in.
int king_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

// [level][stage][min(depth, 8)]
constexpr std::uint8_t threshold_table[8][4][9] = {
    {{2, 12, 21, 21, 21, 21, 21, 21, 21},
     {4, 14, 31, 31, 31, 31, 31, 31, 31},
     {11, 21, 41, 41, 41, 41, 41, 41, 41},
     {14, 24, 41, 41, 41, 41, 41, 41, 41}},
    {{2, 2, 21, 21, 21, 21, 21, 21, 21},
     {4, 4, 31, 31, 31, 31, 31, 31, 31},
     {11, 11, 41, 41, 41, 41, 41, 41, 41},
     {14, 14, 41, 41, 41, 41, 41, 41, 41}},
    {{2, 2, 2, 21, 21, 21, 21, 21, 21},
     {4, 4, 4, 31, 31, 31, 31, 31, 31},
     {9, 9, 9, 41, 41, 41, 41, 41, 41},
     {14, 14, 14, 41, 41, 41, 41, 41, 41}},
    {{2, 2, 2, 2, 2, 21, 21, 21, 21},
     {3, 3, 3, 3, 3, 24, 24, 24, 24},
     {8, 8, 8, 8, 8, 31, 31, 31, 31},
     {13, 13, 13, 13, 13, 31, 31, 31, 31}},
    {{2, 2, 2, 2, 2, 2, 21, 21, 21},
     {3, 3, 3, 3, 3, 3, 24, 24, 24},
     {7, 7, 7, 7, 7, 7, 31, 31, 31},
     {12, 12, 12, 12, 12, 12, 31, 31, 31}},
    {{1, 1, 1, 1, 1, 1, 1, 18, 18},
     {3, 3, 3, 3, 3, 3, 3, 14, 18},
     {7, 7, 7, 7, 7, 7, 7, 22, 25},
     {12, 12, 12, 12, 12, 12, 12, 24, 25}},
    {{1, 1, 1, 1, 1, 1, 1, 1, 13},
     {3, 3, 3, 3, 3, 3, 3, 3, 18},
     {7, 7, 7, 7, 7, 7, 7, 7, 21},
     {7, 7, 7, 7, 7, 8, 11, 16, 21}},
    {{1, 1, 1, 1, 1, 1, 1, 1, 14},
     {3, 3, 3, 3, 3, 3, 3, 3, 18},
     {7, 7, 7, 7, 7, 7, 7, 7, 21},
     {7, 7, 7, 7, 7, 8, 11, 16, 21}},
};

// The opponent's best plan score in quick mode, for a node whose cache has none.
int opponent_plan_best(int opponent, const node_cache_t& cache) {
    // A negative cached score means none is recorded. Only then is plan_detect run, and it
    // replaces the contents of the shared plan_list.
    if (cache.opp_plans_best() >= 0) return cache.opp_plans_best();
    plan_detect(opponent, 1, 1);
    int best = 0;
    for (int i = 0; i < plan_list.count; ++i) best = std::max<int>(best, plan_list.entry[i].score);
    return best;
}

// The first own entry whose target is the square, or nullptr.
const capture_entry* entry_taking(const capture_list_t& list, int square) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].target == square) return &list.entry[i];
    return nullptr;
}

// The net gain of the first opponent entry whose target differs from the first entry's, or
// -1 when every entry hits the same target.
int second_target_net(const capture_list_t& list) {
    // Starts at 1 because entry 0 is the reference, so lists of zero or one entry also give -1.
    // The result is the first differing entry in list order, not the largest.
    for (int i = 1; i < list.count; ++i)
        if (list.entry[i].target != list.entry[0].target) return list.entry[i].net;
    return -1;
}

// Full-width nodes: the opponent's threats weigh almost fully; with none, its plans do.
int full_width_term(int side, int w, const capture_list_t& opp, const node_cache_t& cache) {
    // With any own capture available the threat weighs three quarters, otherwise seven eighths,
    // and a second threat on another square is added. With nets 8 and 4 and w 2, an own capture
    // gives -6 * 2 = -12. Without one, u is 12 and -84 / 8 truncates to -10, giving -20.
    if (opp.count > 0) {
        const int g = opp.entry[0].net;
        if (eval_own_best_net != 0) return (-3 * g / 4) * w;
        int u = g;
        if (opp.count >= 2 && opp.entry[0].target != opp.entry[1].target) u += opp.entry[1].net;
        return (-7 * u / 8) * w;
    }
    // Plans are consulted only in the early phases and within the first two plies, since an
    // uncached answer costs a plan_detect run.
    if (node_phase >= 2 || cur_ply > 2) return 0;
    const int p = opponent_plan_best(opponent_of(side), cache);
    return -(p * w / 2);
}

int tactical_term(int w, int t, const capture_list_t& own, const capture_list_t& opp) {
    // Without an opposing capture, the own best net counts three quarters below the threshold and
    // one and a half times from it on: with t 10 and w 1, a net of 8 gives 6 and a net of 12 gives
    // 18.
    if (opp.count == 0) {
        const int o = eval_own_best_net;
        if (o == 0) return 0;
        return o < t ? 3 * o * w / 4 : 3 * o * w / 2;
    }
    const int g = opp.entry[0].net;
    // An opposing gain that reaches the threshold decides the score before the own captures are
    // looked at.
    if (g >= t) return -3 * g * w / 4;
    const int s = opp.count >= 2 ? opp.entry[1].net : g / 4;
    // A net gain of exactly 1 is treated as no capture at all; quiet_term does the same.
    const int o = own.count > 0 && own.entry[0].net != 1 ? own.entry[0].net : 0;
    if (o >= 2) {
        if (o >= t) return o * w * 4 / 3;
        if (g < 3 && o > 6) return (o - g) * w;
        return o * w / 2;
    }
    // Here the side has no answer worth 2 or more, so the threat counts in full if it stands.
    // Otherwise half of s is charged: a lone threat of 8 with w 2 costs 16 when it stands and 2
    // when it does not.
    if (threat_stands(opp.entry[0].attacker, opp.entry[0].target)) return -(g * w);
    return -(s * w / 2);
}

// Deeper nodes (and the root's own estimates): an exchange is weighed move against answer.
int quiet_term(int side, int nostore, int w, int t, const capture_list_t& own,
               const capture_list_t& opp) {
    const int o = own.count > 0 && own.entry[0].net != 1 ? own.entry[0].net : 0;
    const int g = opp.count > 0 ? opp.entry[0].net : 0;
    if (o != 0) {
        const int v = o * w;
        const capture_entry& first = own.entry[0];
        if (move_gives_check(first.attacker, first.target) || opp.count == 0) return v;
        const int opp_attacker = opp.entry[0].attacker;
        // An own capture of the piece that makes the opponent's best threat, so it gains material
        // and removes the threat together.
        const capture_entry* counter = entry_taking(own, opp_attacker);
        // The own gain is at least as large, or the threat is negligible. With o 6 and g 4 the
        // result is 6 - 4 / 2 = 4, and a counter capture worth 5 raises it to 5.
        if (g <= o || g < 2) {
            if (counter)
                return g >= o ? counter->net * w : std::max<int>(counter->net, o - g / 2) * w;
            if (g == o) return o * w / 2;
            if (g < o) return (o - g / 2) * w;
            return v;
        }
        // A lone threat can be sidestepped by the capture itself. If it aims at the first
        // capture's attacker, that piece leaves by capturing; if it aims at the second capture's
        // attacker, that capture is scored instead.
        if (opp.count == 1) {
            if (opp.entry[0].target == first.attacker) return v;
            if (own.count >= 2 && opp.entry[0].target == own.entry[1].attacker)
                return own.entry[1].net * w;
        }
        if (counter) return counter->net * w;
        const int second = second_target_net(opp);
        const bool stands = threat_stands(opp.entry[0].attacker, opp.entry[0].target) != 0;
        // The larger threat really wins, so only the difference between the two gains is lost.
        if (stands) return -(g - o) * w;
        if (second >= 0) return own.count > 1 ? 0 : -second * w / 2;
        // Worth its gain when the own best capture takes the opponent's first guard of the
        // square the own attacker stands on.
        const int defender = attack_map.free.first(first.attacker, side_index(opponent_of(side)));
        return defender == first.target ? v : 0;
    }
    if (opp.count == 0) return 0;
    // A nonzero nostore skips this shortcut, so even a large threat then has to pass threat_stands
    // to count in full.
    if (g >= t && nostore == 0) return -3 * g * w / 4;
    const bool stands = threat_stands(opp.entry[0].attacker, opp.entry[0].target) != 0;
    if (stands) return -(g * w);
    // A threat that does not stand leaves a small residue, and integer division can make it
    // vanish: g 7 with w 1 gives 0.
    if (opp.count == 1) return -(g * w / 8);
    if (opp.entry[0].target != opp.entry[1].target) return -(opp.entry[1].net * w / 3);
    return 0;
}

}  // namespace

// Added to search_width to end the tactical band: with search_width 3 and level 4, depths 3 to 5
// use tactical_term and depth 6 onwards uses quiet_term.
const int tactical_depth_table[8] = {1, 1, 1, 2, 3, 3, 4, 4};

// All three indexes are clamped, so out-of-range node state reads the nearest row or column. At
// level 0 and stage 1, depth 1 gives 14 and depth 12 reads column 8, giving 31.
int depth_gain_threshold(int k) {
    const int level = std::clamp(search_level, 0, 7);
    const int stage = std::clamp<int>(game_stage, 0, 3);
    return threshold_table[level][stage][std::clamp(k, 0, 8)];
}

// Picks one of three scorings by depth: full_width_term, then tactical_term, then quiet_term. The
// two best-net cells are cleared before the early return for consecutive null moves, so later
// readers such as even_game_adjustment do not see the previous node's values.
int tactical_balance(int nostore, int side, int w, node_cache_t& cache) {
    refresh_cur_pointers();
    eval_own_best_net = 0;
    eval_opp_best_net = 0;
    if (cur_ply > 2 && is_null_move(move_into(cur_ply)) && is_null_move(move_into(cur_ply - 1)))
        return 0;

    const int opponent = opponent_of(side);
    if (!cache.own_captures_built()) capture_list_build(side, capture_list[0]);
    if (!cache.opp_captures_built()) capture_list_build(opponent, capture_list[1]);
    const capture_list_t& own = capture_list[0];
    const capture_list_t& opp = capture_list[1];
    // These must be set before any term runs: full_width_term and tactical_term read the own net,
    // and threat_stands reads the opponent's.
    eval_own_best_net = own.count > 0 ? own.entry[0].net : 0;
    eval_opp_best_net = opp.count > 0 ? opp.entry[0].net : 0;

    const int king = king_on_board(side);
    const bool king_attacked = king != 0 && attack_map.full.count(king, side_index(opponent)) > 0;

    // A nonzero nostore bypasses both shallow bands and goes to quiet_term at any depth. In those
    // bands an attacked king counts as lost outright; past them it is lost only when
    // can_escape_check finds no way out.
    if (search_depth < search_width && nostore == 0) {
        if (king_attacked) return -score_inf;
        return full_width_term(side, w, opp, cache);
    }
    const int t = depth_gain_threshold(search_depth);
    const int level = std::clamp(search_level, 0, 7);
    if (search_depth < search_width + tactical_depth_table[level] && nostore == 0) {
        if (king_attacked) return -score_inf;
        return tactical_term(w, t, own, opp);
    }
    if (king_attacked && can_escape_check(side) == 0) return -score_inf;
    return quiet_term(side, nostore, w, t, own, opp);
}

// Depends on eval_own_index and eval_opp_best_net being set for the current evaluation, so it
// cannot be called ahead of the assignments in tactical_balance.
int threat_stands(int from, int to) {
    refresh_cur_pointers();
    if (!is_board_square(from) || !is_board_square(to)) return 0;
    const int attacker = cur_board[from];
    const int target = cur_board[to];
    if (!is_piece(attacker)) return 0;
    const int own = eval_own_index;
    const int opp_best = eval_opp_best_net;
    if (is_piece(target)) {
        // An attack on a piece of equal or lower value than the attacker is not counted as a
        // standing threat.
        if (value_of(target) <= value_of(attacker)) return 0;
        // The threat fails when the target has a square to step to that loses nothing.
        sq_list steps;
        piece_targets(to, steps);
        for (int i = 0; i < steps.count; ++i) {
            const int u = steps.square[i];
            if (!is_safe_move(to, u)) continue;
            const int direct = threat_gain_direct(to, u, 0);
            // A step passes this first test if its direct loss is below the value captured on an
            // uncovered square, or below the threatened loss. It refutes the threat only if the
            // line loss is also smaller: with opp_best 6, a line loss of 3 returns 0, while 6
            // moves on to the next step.
            const bool cheap =
                (free_count(u, own) == 0 && direct < value_of(cur_board[u])) || direct < opp_best;
            if (cheap && threat_gain_line(to, u, 0) < opp_best) return 0;
        }
        return 1;
    }
    if (kind_of(attacker) != kind_pawn) return 0;
    // A pawn pushing on toward promotion: it stands unless a pawn drop or enough guards stop it.
    const int pawn_side = owner_of(attacker);
    // Ranks are the units digit and sente moves towards lower ranks, so a sente pawn arriving on
    // 54 looks at 53 and a gote pawn at 55.
    const int ahead = to + (pawn_side ? -1 : 1);
    if (!is_board_square(ahead)) return 0;
    const int evaluated = side_of_index(own);
    // A pawn drop blocks the push only if the evaluated side holds a pawn and has none in that
    // file, as two unpromoted pawns in one file are illegal.
    if (cur_board[ahead] == empty_code && hand_count(own, kind_pawn) > 0 &&
        !has_pawn_in_file(ahead, evaluated))
        return 0;
    // The pushing side needs at least two more attackers than there are guards: three against one
    // stands, two against one does not.
    return free_count(ahead, own) + 1 < free_count(ahead, side_index(pawn_side)) ? 1 : 0;
}

// Costs accumulate per side index over the piece-list slots, all of 1 to 38 early on and only 27
// to 34 later. The result is positive when the opponent's pieces are the looser ones.
int loose_piece_balance(int side) {
    refresh_cur_pointers();
    const bool early = node_phase < 2;
    const int first_slot = early ? 1 : 27;
    const int last_slot = early ? 38 : 34;
    int cost[2] = {0, 0};
    for (int slot = first_slot; slot <= last_slot; ++slot) {
        const int sq = cur_piece_list[slot];
        if (!is_board_square(sq)) continue;
        const int code = cur_board[sq];
        if (!is_piece(code) || is_king(code)) continue;
        const int c = owner_of(code);
        const int idx = side_index(c);
        const int kind = kind_of(code);
        const bool silver_gold = kind == kind_silver || kind == kind_gold;
        if (free_count(sq, idx) == 0) {
            if (silver_gold) {
                const int king = king_on_board(c);
                // An undefended gold or silver near its own king costs 5 instead of 3, except
                // while the king stands on 58 for sente or 52 for gote.
                const bool castle_centre = king == (c ? 58 : 52);
                cost[idx] += !castle_centre && king_distance(sq, king) <= 3 ? 5 : 3;
            } else if (kind == kind_pawn) {
                const int r = rank_of(sq);
                // Undefended pawns cost double within their owner's own three ranks.
                cost[idx] += (c ? r >= 7 : r <= 3) ? 2 : 1;
            } else {
                cost[idx] += 1;
            }
        } else if (silver_gold) {
            // The free count is nonzero in this branch, so a first defender exists. A gold or
            // silver whose first listed defender is a bishop, rook, horse or dragon still costs 2.
            const int defender = cur_board[attack_map.free.first(sq, idx)];
            const int dk = kind_of(defender);
            if (dk == kind_bishop || dk == kind_rook || dk == kind_horse || dk == kind_dragon)
                cost[idx] += 2;
        }
        // The square in front of a knight is charged on top of the knight's own cost: an
        // undefended knight with an empty, uncovered head square that the opponent attacks costs 1
        // + 8 = 9.
        if (early && kind == kind_knight) {
            const int head = sq + (c ? -1 : 1);
            if (!is_board_square(head)) continue;
            const int on_head = cur_board[head];
            if ((on_head == empty_code || kind_of(on_head) == kind_pawn) &&
                free_count(head, idx) == 0)
                cost[idx] += free_count(head, 1 - idx) > 0 ? 8 : 3;
        }
    }
    const int own = side_index(side);
    return cost[1 - own] - cost[own];
}

}  // namespace quendo
