// Line attacks and pawn pressure: slider lines, pressure on pawns and lines, the promotion
// square, bishop drops at golds and on pin lines.
#include <array>

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/material_tests.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace quendo {

namespace {

int free_count(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
bool in_enemy_camp(int side, int v) {
    return side ? rank_of(v) <= 3 : rank_of(v) >= 7;
}

}  // namespace

// Not written yet: each proposes nothing until it is.
void gen_slider_line_attacks(int) {}
void gen_pawn_and_line_pressure(int) {}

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

}  // namespace quendo
