// Pawn advances and king steps into the castle.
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

namespace quendo {
namespace {

// The side's plan index, -1 without one.
int plan_of(int side) {
    return castle_plan_index[side_index(side)];
}

// The side's castle-plan king square (the first entry's target, mirrored for gote); 0 when
// the side has no plan or its plan sends the king nowhere.
int plan_king_square(int side) {
    const int plan = plan_of(side);
    if (plan < 0 || plan >= castle_plan_count) return 0;
    if (castle_template[plan][0] == 0) return 0;
    const int target = castle_template[plan][castle_plan_target_offset];
    if (!is_board_square(target)) return 0;
    return side_view(side, target);
}

// Gold, silver, knight or bishop in the hand of side index `index`.
bool hand_holds_minor(int index) {
    return hand_count(index, kind_gold) || hand_count(index, kind_silver) ||
           hand_count(index, kind_knight) || hand_count(index, kind_bishop);
}

}  // namespace

void gen_pawn_push(int side) {
    refresh_cur_pointers();
    set_movegen_indexes(side);
    const int own = movegen_side_index;
    const int enemy = movegen_enemy_index;
    const int other = opponent_of(side);
    const int forward = side ? -1 : 1;
    const int stage = game_stage;
    const int plan = plan_of(side);
    const int own_pawn = make_piece(side, kind_pawn);
    const int enemy_pawn = make_piece(other, kind_pawn);

    const int king = cur_piece_list[king_slot(side)];
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    const bool has_king = is_board_square(king);
    const bool has_enemy_king = is_board_square(enemy_king);
    // King squares and files as the side sees them; 0 (matching nothing) when absent.
    const int kv = has_king ? side_view(side, king) : 0;
    const int king_file = has_king ? file_of(kv) : 0;
    const int enemy_file = has_enemy_king ? file_of(side_view(side, enemy_king)) : 0;

    for (int slot = 18; slot >= 1; --slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || cur_board[s] != own_pawn) continue;
        const int t = s + forward;
        if (!is_board_square(t)) continue;
        const int sv = side_view(side, s);
        const int tv = side_view(side, t);

        // 1. Only on the side's own half.
        if (rank_of(sv) < 5) continue;

        // 2. Defence of the pawn itself.
        const int d = attack_map.free.count(s, own);
        if (stage == 0 && d == 0) {
            if (cur_ply != 0) continue;
        } else if (d == 1 && attack_map.free.first(s, own) == king && has_king) {
            continue;
        }

        // 3. The square ahead: empty, or a capture at the root in stages 0-1.
        const int ahead = cur_board[t];
        if (ahead != empty_code) {
            if (!is_enemy_piece(ahead, side)) continue;
            if (cur_ply != 0 || stage > 1) continue;
        }

        // 4. The fight for the square ahead.
        const int m = attack_map.free.count(t, own);
        const int n = attack_map.free.count(t, enemy);
        bool contested = false;
        if (m <= n) {
            if (m == n && n > 0 && threat_value(attack_map.free.first(t, enemy), t) > 0)
                contested = true;
            else if (!(cur_ply <= 1 && stage <= 1))
                continue;
        }

        // 5. The king's shelter while the enemy holds pieces that could break in.
        if (d == 0 && m < 2 && hand_holds_minor(enemy)) {
            if ((kv == 59 && (sv == 67 || sv == 57 || sv == 47)) ||
                (kv == 49 && (sv == 37 || sv == 57 || sv == 47)) ||
                (kv == 69 && (sv == 77 || sv == 57 || sv == 67)))
                continue;
        }

        // 6. Pawn contact on the three squares in front of the king.
        if (has_king && m <= n && ahead == empty_code && view_holds(side, tv - 1, enemy_pawn) &&
            (sv == kv - 1 || sv == kv + 9 || sv == kv - 11))
            continue;

        // 7. Edge pawns under the edge-castle plans.
        if ((plan == 13 || plan == 14 || plan == 21) && kv != 99 && kv != 19) {
            if (sv == 97 && view_holds(side, 93, enemy_pawn)) continue;
            if (sv == 17 && view_holds(side, 13, enemy_pawn) &&
                !(plan == 13 && view_holds(side, 35, enemy_pawn)))
                continue;
        }
        // 8. Edge pawns under the plans that keep the king on the left, king not yet right.
        if ((plan == 7 || plan == 11 || plan == 13) && king_file < 7) {
            if (sv == 97 && view_holds(side, 93, enemy_pawn)) continue;
            if (sv == 17 && view_holds(side, 13, enemy_pawn) && !view_holds(side, 35, enemy_pawn))
                continue;
        }

        // 9. The rook file pawn facing the enemy rook's pawn.
        if (sv == 87 && view_holds(side, 82, make_piece(other, kind_rook)) &&
            view_holds(side, 84, enemy_pawn) &&
            attack_map.free.count(side_view(side, 85), own) == 0 &&
            !view_holds(side, 88, make_piece(side, kind_rook)))
            continue;

        // 10. Beyond ply 1 the edge pawns wait for the enemy's edge pawn to come.
        if (cur_ply >= 2) {
            if (sv == 97 && view_holds(side, 94, empty_code)) continue;
            if (sv == 17 && view_holds(side, 14, empty_code)) continue;
        }

        // 11. Opening shapes and threats.
        if (is_opening_formation_move(side, s, t) || bishop_side_pawn_push_unsafe(side, s, t) ||
            pawn_push_meets_enemy_pawn(side, s, t) || threat_value(s, t) != 0)
            continue;

        // 12.
        if (plan == 6 && sv == 17) continue;

        // 13. Late in the game the edge pawns far from both kings stay.
        if (stage == 3 && (sv == 97 || sv == 96 || sv == 17 || sv == 16)) {
            const bool far_own = !has_king || distance_table[s][king] >= 5;
            const bool far_enemy = !has_enemy_king || distance_table[s][enemy_king] >= 5;
            if (far_own && far_enemy) continue;
        }

        // 14. Priority from the fight for the square ahead.
        int priority = 0;
        if (m > n || contested) {
            priority = stage <= 1 ? 2 : 1;
            if (n > 0) {
                const int a = attack_map.free.first(t, enemy);
                if (is_board_square(a) && kind_of(cur_board[a]) == kind_bishop) priority += 2;
            }
        }

        // 15.
        if (stage <= 2 && yagura_edge_pawn_push_unsafe(side, s)) continue;

        // 16. Edge pawns on the king's wing, and pawns backed by the side's big pieces.
        if (file_of(sv) == 9 && (king_file == 7 || king_file == 8 || enemy_file > 6)) priority += 2;
        if (file_of(sv) == 1 &&
            (king_file == 2 || king_file == 3 || (has_enemy_king && enemy_file < 4)))
            priority += 2;
        for (int i = 0; i < d; ++i) {
            const int a = attack_map.free.attacker(s, own, i);
            if (!is_board_square(a)) continue;
            const int k = kind_of(cur_board[a]);
            if (k == kind_bishop || k == kind_horse) {
                priority += 2;
            } else if (k == kind_rook || k == kind_dragon) {
                const bool ahead_on_file =
                    file_of(a) == file_of(s) && (rank_of(a) - rank_of(s)) * forward > 0;
                if (!ahead_on_file) priority += 2;
            }
        }

        movlist_add_replace(s, t, priority);
    }
}

void gen_king_castle_step(int side) {
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king) || cur_board[king] != make_piece(side, kind_king)) return;
    sq_list targets;
    if (move_targets(king, side, targets) == 0) return;

    const int enemy = side_index(side) ^ 1;
    const int stage = game_stage;
    const int plan = plan_of(side);
    const int home = plan_king_square(side);
    const int d0 = home ? distance_table[king][home] : 0;
    const int kv = side_view(side, king);
    const int bishop = make_piece(side, kind_bishop);

    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (!is_board_square(t)) continue;
        const int tv = side_view(side, t);

        // 3. Edges, the far side of the camp and the opening shapes.
        if (stage <= 1 && (file_of(tv) == 1 || file_of(tv) == 9 || rank_of(tv) == 7)) continue;
        if (stage <= 2 && (tv == 17 || tv == 97)) continue;
        if (stage == 0 && (plan == 1 || plan == 10) && kv == 28 && tv == 39) continue;
        if (is_opening_formation_move(side, king, t)) continue;

        // 4. Squares the plan's bishop and silver still need.
        if (plan == 6 && view_holds(side, 88, bishop) && tv == 79) continue;
        if (plan >= 0 && is_yagura_plan(plan)) {
            if (tv == 68 && (view_holds(side, 77, bishop) ||
                             (view_holds(side, 79, bishop) &&
                              view_holds(side, 78, make_piece(side, kind_gold)))))
                continue;
            if (tv == 79 && (view_holds(side, 88, bishop) || view_holds(side, 97, bishop)))
                continue;
        }
        if (plan == 13 && view_holds(side, 88, bishop) &&
            view_holds(side, 77, make_piece(side, kind_silver))) {
            if (tv == 79) continue;
            if (tv == 68 && kv == 69) continue;
        }

        // 5. Safety.
        if (attack_map.full.count(t, enemy) > 0 || threat_value(king, t) != 0) continue;

        // 6. Nearer the plan's king square, or as near; any safe step without a plan.
        int priority = 0;
        if (home) {
            const int d = distance_table[t][home];
            if (d > d0) continue;
            priority = d < d0 ? 2 : 1;
        }
        movlist_add_replace(king, t, priority);
    }
}

}  // namespace quendo
