// Squares in the rules below are written from sente's side; view() turns a real square into
// that frame for gote (110 - s). The few rules that hold for both sides on the same squares say
// so.
#include "movegen/positional_defenders.h"

#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "movegen/positional_context.h"
#include "plans/castle_plans.h"
#include "plans/target_generators.h"
#include "position/movlist.h"
#include "position/setup.h"

namespace quendo {

using namespace target;

namespace {

int view(int side, int square) {
    return is_board_square(square) ? oriented(side, square) : 0;
}

// The piece on the square is one of the side's planned castle pieces and stands on its target
// (even games only).
bool stands_on_castle_target(int side, int square) {
    if (!is_board_square(square) || teai != teai_even) return false;
    const int index = side_index(side);
    if (castle_plan_index[index] < 0) return false;
    const int code = piece_at(square);
    if (!is_piece(code) || owner_of(code) != side) return false;
    const int slot = cur_slot_board[square];
    const active_castle_plan_t& active = active_castle_plan[index];
    for (int i = 0; i < active.count && i < castle_plan_entry_limit; ++i)
        if (active.slot[i] == slot && active.target[i] == square) return true;
    return false;
}

bool planned_piece(int side, int square) {
    return castle_plan_target(side, cur_slot_board[square]) != 0;
}

// Board-move rules of a defender from f to the raw destination byte `to`.
bool board_move_skipped(int side, int f, int to, int guarded) {
    const int t = target_of(to);
    const int kind = kind_at(f);
    // A promoting destination byte lies past every file, so only plain moves meet this test.
    if (!promotes(to)) {
        const int file = file_of(view(side, t));
        if ((kind == kind_knight && file == 1) || file == 9) return true;
    }
    if (rook_move_unwanted(side, f, to)) return true;
    if (castle_plan_index[side_index(side)] == 6 && kind == kind_rook &&
        ((f == 28 && t == 26) || (f == 82 && t == 84)))
        return true;
    const int knight_square = side ? 89 : 21;
    if (kind == kind_gold && view(side, f) == 78 && view(side, t) == 88 &&
        guarded == knight_square && kind_at(guarded) == kind_knight)
        return true;
    return false;
}

// Drop rules; P is the piece's current priority.
bool drop_skipped(int side, int kind, int t, int priority) {
    const int v = view(side, t);
    if (kind == kind_pawn && priority < 2) return true;
    if (kind == kind_rook) return true;
    if ((kind == kind_silver || kind == kind_gold) && (file_of(t) == 1 || file_of(t) == 9))
        return true;
    if (kind == kind_bishop) {
        if (t == 98 || t == 12) return true;  // for either side
        if (v == 18 && kind_at(oriented(side, 27)) == kind_pawn &&
            side_piece_at(oriented(side, 27), side))
            return true;
    }
    const int king = view(side, king_square(side));
    if ((v == 98 && king == 88) || (v == 18 && king == 28)) return true;
    return false;
}

}  // namespace

void gen_piece_defenders(int side) {
    const int enemy = opponent_of(side);
    for (int slot = 5; slot <= 40; ++slot) {
        const int g = cur_piece_list[slot];
        const int code = piece_at(g);
        if (!is_piece(code) || owner_of(code) != side) continue;
        const int kind = kind_of(code);
        if (kind == kind_lance || kind == kind_rook || kind == kind_dragon) continue;
        if (rank_of(view(side, g)) < 4) continue;

        const int a = count(g, enemy), d = count(g, side);
        int priority;
        bool eyed = false;
        if (a != d) {
            priority = 0;
            if (cur_movlist().count > 18) continue;
        } else if (kind != kind_pawn && a > 0 && is_major_kind(kind_at(attacker(g, enemy, 0)))) {
            priority = 3;
            eyed = true;
        } else {
            priority = d > 0 && is_major_kind(kind_at(attacker(g, side, 0))) ? 2 : 1;
        }

        gen_attack_moves(g, side, 0);
        // The rules below call helpers that may refill the list.
        const attack_move_list_t moves = attack_move_list;
        for (int i = 0; i < moves.count; ++i) {
            const int f = moves.entry[i].from, to = moves.entry[i].to;
            const int t = target_of(to);
            const bool drop = !is_board_square(f);
            if (!eyed && !drop && planned_piece(side, f)) continue;
            if (is_opening_formation_move(side, f, to) || bishop_move_blocks_castle(side, f, to) ||
                silver_move_unwanted(side, f, to))
                continue;
            if (!is_board_square(t) || piece_at(t) != empty_code || moves.entry[i].score < 50)
                continue;
            if (!drop) {
                if (kind_at(f) != kind_king && count(f, side) == 0 && count(t, side) > 1)
                    priority = 1;
                if (board_move_skipped(side, f, to, g)) continue;
            } else {
                const int dropped = is_piece(cur_board[f]) ? unpromoted_kind(cur_board[f]) : 0;
                if (drop_skipped(side, dropped, t, priority)) continue;
            }
            if (threat_value(f, to)) continue;
            if (!eyed && stands_on_castle_target(side, f)) continue;
            movlist_add_replace(f, to, priority);
        }
    }
}

}  // namespace quendo
