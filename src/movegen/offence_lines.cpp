// Line attacks and pawn pressure: slider lines, pressure on pawns and lines, the promotion
// square, bishop drops at golds and on pin lines.
#include <algorithm>
#include <array>
#include <cstdint>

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
