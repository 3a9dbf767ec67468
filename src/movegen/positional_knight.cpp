// Knight development jumps.
#include "movegen/board_patterns.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {
namespace {

// Only ownership matters here, not the kind of piece; view_holds is the test for an exact piece.
bool holds_own(int side, int view_square) {
    const int s = side_view(side, view_square);
    return is_board_square(s) && is_side_piece(cur_board[s], side);
}

// The knights that stay for the king's corner or the plan's shape.
bool knight_stays(int side, int plan, int sv, int kv) {
    // A knight beside a cornered king stays as part of its cover: 89 for a king on 99, 29 for one
    // on 19. A missing king gives kv 0 and matches neither.
    if (sv == 89 && kv == 99) return true;
    if (sv != 29) return false;
    if (kv == 19) return true;
    if (plan == 2 && view_holds(side, 48, make_piece(side, kind_silver))) return true;
    if (plan == 37 && !view_holds(side, 26, make_piece(side, kind_bishop))) return true;
    return plan == 6;
}

// The edge jumps 17 and 97: only beside a king on the far wing, with the square the knight
// would next attack (25 or 85) empty and held at least as often as the enemy's.
bool edge_jump_allowed(int side, int tv, int kv) {
    const int own = side_index(side);
    const int enemy = own ^ 1;
    // Without a king the file is 0 and both edges are refused. On file 5 either edge can qualify.
    const int kf = file_of(kv);
    int front = 0;
    if (tv == 17) {
        // 37 is the other landing square of a knight on 29, as 77 is for one on 89.
        if (!(kf >= 5 && kv != 28) || !holds_own(side, 37)) return false;
        front = 25;
    } else if (tv == 97) {
        if (!(kf >= 1 && kf <= 5 && kv != 88) || !holds_own(side, 77)) return false;
        front = 85;
    } else {
        return false;
    }
    const int f = side_view(side, front);
    if (cur_board[f] != empty_code) return false;
    // Equal counts pass, 0 against 0 included. They describe the board before the jump, so the
    // knight's own attack from the edge is not among them.
    return attack_map.free.count(f, own) >= attack_map.free.count(f, enemy);
}

}  // namespace

void gen_knight_moves(int side) {
    refresh_cur_pointers();
    set_movegen_context(side);
    const int enemy = movegen_enemy_index;
    const int plan = castle_plan_index[side_index(side)];
    const int king = cur_piece_list[king_slot(side)];
    const int kv = is_board_square(king) ? side_view(side, king) : 0;
    const int knight = make_piece(side, kind_knight);

    // A slot's knight may have been captured or promoted, so the exact piece code is compared.
    for (int slot = 23; slot <= 26; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || cur_board[s] != knight) continue;
        if (knight_stays(side, plan, side_view(side, s), kv)) continue;
        sq_list targets;
        move_targets(s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (!is_board_square(t)) continue;
            const int tv = side_view(side, t);
            if (is_opening_formation_move(side, s, t) || knight_jump_unwanted(side, s, t)) continue;
            if ((file_of(tv) == 1 || file_of(tv) == 9) && !edge_jump_allowed(side, tv, kv))
                continue;
            // Promoting jumps are left out. The safety test relies on the context set at the top
            // of this function.
            if (promotion_status_at(s, t) > 0 || positional_move_unsafe(s, t)) continue;
            // Priority 0 marks a square the enemy attacks but the side outnumbers, such as two
            // against one.
            movlist_add(s, t, attack_map.free.count(t, enemy) == 0 ? 1 : 0);
        }
    }
}

}  // namespace quendo
