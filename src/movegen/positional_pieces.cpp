// Piece development: the square-value tables and the moves of the side's minor pieces toward
// better squares or their castle-plan targets.
#include <cstdint>

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "movegen/move_history.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

#include "movegen/square_value_data.inc"

namespace {

// The plans' own conditions on a gold move with flag 0 that comes nearer its target.
bool gold_nearer_allowed(int side, int plan, int kv, int sv, int tv) {
    const int tf = file_of(tv);
    switch (plan) {
        case 13:
            return kv == 99 || (tf <= 5 && tv != 59);
        case 14:
        case 42:
            return kv == 19 || (tf >= 5 && tv != 59);
        case 21:
            return kv == 19 || kv == 28 || (tf >= 5 && tv != 59);
        default:
            if (is_yagura_plan(plan) && sv == 69 && tv == 78 && kv == 68 &&
                view_holds(side, 79, make_piece(side, kind_silver)))
                return false;
            return true;
    }
}

// The plans' exceptions for a gold move with flag 0 that does not come nearer its target.
bool gold_aside_allowed(int side, int plan, int sv, int tv, int ev) {
    if (plan == 1 || plan == 10)
        return sv == 69 && (tv == 59 || tv == 68) && ev == 47 &&
               view_holds(side, 58, make_piece(side, kind_rook));
    if (plan == 11)
        return sv == 69 && tv == 78 && view_holds(side, 77, make_piece(side, kind_silver));
    return false;
}

}  // namespace

void gen_gold_moves(int side) {
    refresh_cur_pointers();
    const int stage = game_stage;
    const int plan = castle_plan_index[side_index(side)];
    const int king = cur_piece_list[king_slot(side)];
    const int kv = is_board_square(king) ? side_view(side, king) : 0;
    const int gold = make_piece(side, kind_gold);

    for (int slot = 31; slot <= 34; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || cur_board[s] != gold) continue;
        const int sv = side_view(side, s);
        if (rank_of(sv) < 6) continue;
        if (cur_ply != 0 && stage == 0 && rank_of(sv) == 9) continue;
        const int value = gold_square_value[sv];
        // The targets are copied: the tests below refill the shared lists.
        sq_list targets;
        move_targets(s, side, targets);
        const int e = castle_plan_target(side, slot);
        const int flag = castle_plan_slot_flag(side, slot);

        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (!is_board_square(t)) continue;
            const int tv = side_view(side, t);
            if (positional_move_unsafe(s, t) || threat_value(s, t) >= 1) continue;
            if (is_board_square(e)) {
                const bool nearer = distance_table[t][e] < distance_table[s][e];
                if (flag == 0) {
                    if (nearer ? !gold_nearer_allowed(side, plan, kv, sv, tv)
                               : !gold_aside_allowed(side, plan, sv, tv, side_view(side, e)))
                        continue;
                } else if (distance_table[t][e] > distance_table[s][e] && !advances(side, s, t)) {
                    // Flag set (a handicap game counts as set): no retreat from the target.
                    continue;
                }
            } else {
                const int to_value = gold_square_value[tv];
                if (to_value < value || (to_value == value && cur_ply != 0)) continue;
            }
            movlist_add(s, t, 1);
        }
    }
}

namespace {

// With the piece on `from` standing on the empty square `to`: the highest half board value
// among the enemy pieces it would reach there that the side does not guard, 100 for the
// enemy king; 0 when none. The board is put back before returning.
int bishop_sight_value(int side, int from, int to) {
    const int piece = cur_board[from];
    cur_board[to] = static_cast<std::uint8_t>(piece);
    cur_board[from] = empty_code;
    sq_list seen;
    move_targets(to, side, seen);
    cur_board[from] = static_cast<std::uint8_t>(piece);
    cur_board[to] = empty_code;
    const int own = side_index(side);
    int best = 0;
    for (int i = 0; i < seen.count; ++i) {
        const int u = seen.square[i];
        if (!is_board_square(u) || !is_enemy_piece(cur_board[u], side)) continue;
        if (attack_map.free.count(u, own) != 0) continue;
        const int value = is_king(cur_board[u]) ? 100 : base_value[kind_of(cur_board[u])] / 2;
        if (value > best) best = value;
    }
    return best;
}

}  // namespace

void gen_bishop_moves(int side) {
    refresh_cur_pointers();
    const int plan = castle_plan_index[side_index(side)];
    const int king = cur_piece_list[king_slot(side)];
    const int kv = is_board_square(king) ? side_view(side, king) : 0;
    const bool hands_empty = hand_total(0) == 0 && hand_total(1) == 0;

    for (int slot = 35; slot <= 36; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
        const int k = kind_of(cur_board[s]);
        if (k != kind_bishop && k != kind_horse) continue;
        const int sv = side_view(side, s);
        sq_list targets;
        move_targets(s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (!is_board_square(t)) continue;
            const int tv = side_view(side, t);
            if (bishop_move_blocks_castle(side, s, t) || is_opening_formation_move(side, s, t) ||
                hist_same_piece_detour(s, t))
                continue;
            if (hands_empty && ((tv == 79 && kv == 88) || (plan == 13 && tv == 99))) continue;
            if (!(hands_empty && plan == 13) && plan == 6 && sv == 88 && tv == 77 &&
                view_holds(side, 68, make_piece(side, kind_silver)))
                continue;
            if (positional_move_unsafe(s, t) || threat_value(s, t) > 0) continue;
            int priority = 1;
            if (cur_board[t] == empty_code) {
                const int sight = bishop_sight_value(side, s, t);
                if (sight > priority) priority = sight;
            }
            movlist_add_promo(s, t, priority);
        }
    }
}

}  // namespace quendo
