// Silver and rook development moves.
#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// Each side's hand holds nothing but pieces of the kind (an empty hand included).
bool hands_hold_only(int kind) {
    for (int i = 0; i < 2; ++i)
        if (hand_total(i) != hand_count(i, kind)) return false;
    return true;
}

bool hands_empty() {
    return hand_total(0) == 0 && hand_total(1) == 0;
}

// Each side's hand holds exactly one piece, a bishop.
bool hands_one_bishop_each() {
    for (int i = 0; i < 2; ++i)
        if (hand_total(i) != 1 || hand_count(i, kind_bishop) != 1) return false;
    return true;
}

bool own_kind_at(int side, int view_square, int kind) {
    return view_holds(side, view_square, make_piece(side, kind));
}

// The silver moves a plan needs although they lead away from the silver's target: the
// corner silvers stepping round into their place (42-31 for 32 and the like), and the
// plans' own exceptions to "come nearer".
bool silver_plan_move_always(int sv, int tv, int gv) {
    return (sv == 42 && tv == 31 && gv == 32) || (sv == 62 && tv == 71 && gv == 72) ||
           (sv == 68 && tv == 79 && gv == 78) || (sv == 48 && tv == 39 && gv == 38);
}

bool silver_aside_allowed(int side, int plan, int sv, int tv, int g, int kv) {
    if ((plan == 8 || plan == 11) && (sv == 22 || sv == 88)) return true;
    if (plan == 4 && sv == 88 && tv == 87 && is_side_piece(cur_board[g], side)) return true;
    return plan == 13 && sv == 88 && tv == 77 && kv != 99;
}

// The corner-castle and plan-13 checks every planned silver move still passes before it is
// added.
bool silver_plan_move_kept(int plan, int sv, int tv, int kv) {
    if (is_corner_19_plan(plan)) {
        const int kf = file_of(kv);
        if (kf != 1 && kf != 2) return false;
        if (cur_ply != 0 && sv == 39 && tv != 28) return false;
    }
    if (plan == 13 && sv == 79 && tv == 88 && kv != 99 && kv != 98) return false;
    return true;
}

}  // namespace

void gen_silver_moves(int side) {
    refresh_cur_pointers();
    const int plan = castle_plan_index[side_index(side)];
    const int king = cur_piece_list[king_slot(side)];
    const int kv = is_board_square(king) ? side_view(side, king) : 0;
    const bool pawn_hands = hands_hold_only(kind_pawn);
    const bool bishop_hands = hands_hold_only(kind_bishop);
    const bool empty_hands = hands_empty();

    for (int slot = 27; slot <= 30; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
        if (unpromoted_kind(cur_board[s]) != kind_silver) continue;
        const int sv = side_view(side, s);
        // Away from the root the opening keeps its back-rank silvers at home.
        if (cur_ply != 0 && game_stage == 0 && rank_of(sv) == 9) continue;
        const int value = silver_square_value[sv];
        const bool pawn_behind = own_kind_at(side, sv + 1, kind_pawn);
        int flag = 0;
        const int g = castle_plan_slot_target(side, slot, &flag);
        const bool has_target = is_board_square(g);
        const int gv = has_target ? side_view(side, g) : 0;
        // The targets are copied: the tests below refill the shared lists.
        sq_list targets;
        move_targets(s, side, targets);

        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (!is_board_square(t)) continue;
            const int tv = side_view(side, t);
            const bool to_empty = cur_board[t] == empty_code;
            if (fixed_opening_style == 0 && sv == 38 && (tv == 27 || tv == 37)) continue;
            if (to_empty && pawn_hands && sv == 38 && tv == 27 &&
                own_kind_at(side, 26, kind_rook) && own_kind_at(side, 36, kind_pawn))
                continue;
            // The predicate tests its own hands and the empty target, so it runs for every
            // move: its bishop-exchange shape (47-38) would never be reached otherwise.
            if (silver_move_unwanted(side, s, t)) continue;
            if (is_yagura_plan(plan)) {
                if (sv == 79 && tv == 68 && own_kind_at(side, 77, kind_bishop)) continue;
                if (empty_hands && sv == 47 && tv == 36 && own_kind_at(side, 37, kind_pawn))
                    continue;
            }
            if (to_empty && bishop_hands && sv == 27 && tv == 16) continue;
            if (positional_move_unsafe(s, t) || threat_value(s, t) > 0) continue;

            if (has_target) {
                if (!silver_plan_move_always(sv, tv, gv)) {
                    const int far = distance_table[s][g], near = distance_table[t][g];
                    if (flag == 0) {
                        if (near >= far && !silver_aside_allowed(side, plan, sv, tv, g, kv))
                            continue;
                        if (near < far && !silver_plan_move_kept(plan, sv, tv, kv)) continue;
                    } else {
                        if (far < near && !advances(side, s, t)) continue;
                        if (!silver_plan_move_kept(plan, sv, tv, kv)) continue;
                    }
                }
            } else if (!advances(side, s, t) && silver_square_value[tv] < value && !pawn_behind) {
                continue;
            }
            movlist_add_promo(s, t, 1);
        }
    }
}

namespace {

// The rook's file move behind an own pawn that can be pushed into the enemy pawn two
// squares ahead of it, with the square in between held by the enemy only once.
bool rook_backs_pawn_lever(int side, int t) {
    const int forward = side ? -1 : 1;
    int u = t + forward;
    while (is_board_square(u) && cur_board[u] == empty_code) u += forward;
    if (!is_board_square(u) || cur_board[u] != make_piece(side, kind_pawn)) return false;
    const int front = u + forward;
    const int lever = u + 2 * forward;
    if (!is_board_square(front) || !is_board_square(lever)) return false;
    if (attack_map.free.count(front, side_index(side) ^ 1) != 1) return false;
    return cur_board[lever] == make_piece(opponent_of(side), kind_pawn);
}

}  // namespace

void gen_rook_moves_from(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square) || !is_side_piece(cur_board[square], side)) return;
    if (unpromoted_kind(cur_board[square]) != kind_rook) return;
    const int s = square;
    const int plan = castle_plan_index[side_index(side)];
    sq_list targets;
    move_targets(s, side, targets);

    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (!is_board_square(t)) continue;
        const int tv = side_view(side, t);
        if (plan == 4 && hands_one_bishop_each() && tv == 59 &&
            cur_board[side_view(side, 58)] != empty_code)
            continue;
        if (plan == 6 && tv == 26) continue;
        if (is_opening_formation_move(side, s, t) || rook_move_unwanted(side, s, t) ||
            positional_move_unsafe(s, t) || threat_value(s, t) >= 1)
            continue;
        int priority = 1;
        if (file_of(t) != file_of(s) && rook_backs_pawn_lever(side, t)) priority = 2;
        // The edge lances' squares in front are tested on the real squares, for both sides
        // alike.
        if (game_stage <= 1 && ((t == 18 && cur_board[19] == make_piece(sente, kind_lance)) ||
                                (t == 92 && cur_board[91] == make_piece(gote, kind_lance))))
            continue;
        movlist_add_promo(s, t, priority);
    }
}

void gen_rook_moves(int side) {
    refresh_cur_pointers();
    for (int slot = 37; slot <= 38; ++slot) {
        const int s = cur_piece_list[slot];
        if (is_board_square(s)) gen_rook_moves_from(side, s);
    }
}

}  // namespace quendo
