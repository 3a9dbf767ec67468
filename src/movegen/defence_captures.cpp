// The defence answers that capture attackers and discover attacks on them: taking the
// opponent's piece on an important square (with the pinned-defender correction), taking the
// attackers of a square and the sliders behind them, the short list of captures of the
// opponent's better pieces, and moves that uncover one of the side's sliders onto an attacker
// while the moved piece itself eyes the enemy king.
//
// Attacker lists come from the free attack map. Where a list is read "skipping repeats", an
// entry naming a square already seen earlier in the list is passed over wherever it stands:
// the second entry is a slider's x-ray through the piece the first names, and slot order can
// put other attackers between the two.
#include "movegen/defence.h"

#include <algorithm>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"

namespace quendo {

namespace {

int code_at(int square) {
    return is_board_square(square) ? cur_board[square] : wall_code;
}

bool side_piece_at(int square, int side) {
    return is_side_piece(code_at(square), side);
}

// capture_value of the piece code's kind, 0 for empty squares and walls.
int value_of(int code) {
    return is_piece(code) ? piece_values.value[kind_of(code)] : 0;
}

// The side's king square, 0 when that king is not on the board.
int king_square_of(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// The board square of the piece-list slot when the side's piece stands there, else 0.
int slot_square(int slot, int side) {
    const int s = cur_piece_list[slot];
    return side_piece_at(s, side) ? s : 0;
}

bool is_line_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 1 || a == 9 || a == 10 || a == 11;
}

// The first occupied board square from s along the line step, 0 when the walk reaches the
// edge of the board first. The walk never reads past the edge.
int first_occupied(int s, int step) {
    if (!is_line_step(step)) return 0;
    int q = s + step;
    while (is_board_square(q) && cur_board[q] == empty_code) q += step;
    return is_board_square(q) ? q : 0;
}

// True when the entry i of the list names a square an earlier entry already named.
bool seen_before(const attack_cell& cell, int i) {
    for (int j = 0; j < i; ++j)
        if (cell.from[j] == cell.from[i]) return true;
    return false;
}

// The free-map list of the side (index) on the square, copied so that nothing the loop calls
// can change it under the loop.
attack_cell free_cell(int square, int index) {
    return is_board_square(square) ? attack_map.free.cell[square][index] : attack_cell{};
}

// Capturing with A, a pinner of the opponent's king, frees the pinned piece when that piece
// is the opponent's first attacker of the square: the capture then no longer wins the
// exchange it seems to win by one attacker.
bool capture_frees_pinned_defender(int a, int square, int own, int opp, int oi) {
    if (own != opp + 1) return false;
    if (attack_map.free.count(square, oi) >= attack_map.full.count(square, oi)) return false;
    const int defender = attack_map.full.first(square, oi);
    const pin_list_t& pins = pin_list[oi];
    for (int i = 0; i < pins.count; ++i)
        if (pins.entry[i].pinner == a && pins.entry[i].square == defender) return true;
    return false;
}

}  // namespace

void def_capture_piece(int side, int square, int base) {
    refresh_cur_pointers();
    const int enemy = opponent_of(side);
    if (!side_piece_at(square, enemy)) return;
    const int si = side_index(side);
    const int oi = side_index(enemy);
    const attack_cell attackers = free_cell(square, si);
    const int own = attackers.count;
    if (own == 0) return;
    const int opp = attack_map.free.count(square, oi);
    const int prize = value_of(cur_board[square]);
    // Every entry counts, the x-ray of a slider backing a capturer included: the capture then
    // comes back with the sum of both priorities.
    for (int i = 0; i < own; ++i) {
        const int a = attackers.from[i];
        const int code = code_at(a);
        if (!is_side_piece(code, side)) continue;
        if (is_king(code) && attack_map.full.count(square, oi) != 0) continue;
        const int cost = value_of(code);
        int m = own > opp ? base + prize : std::max(prize + base - cost, 0);
        if (capture_frees_pinned_defender(a, square, own, opp, oi)) m -= cost;
        movlist_add_promo(a, square, std::max(m, 0));
    }
}

void def_answer_attackers(int square, int base, int side) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return;
    const int enemy = opponent_of(side);
    const int oi = side_index(enemy);
    const attack_cell attackers = free_cell(square, oi);
    for (int i = 0; i < attackers.count; ++i) {
        if (seen_before(attackers, i)) continue;
        const int x = attackers.from[i];
        def_capture_piece(side, x, base);
        def_discover_against(side, x);
        // The sliders that back the attacker up would take back on its square.
        const attack_cell backers = free_cell(x, oi);
        for (int j = 0; j < backers.count; ++j) {
            if (seen_before(backers, j)) continue;
            const int y = backers.from[j];
            if (is_slider_code(code_at(y))) def_capture_piece(side, y, base);
        }
    }
}

int def_list_captures(int minor, int side, def_capture_pair out[5]) {
    refresh_cur_pointers();
    const int enemy = opponent_of(side);
    const int si = side_index(side);
    const int oi = side_index(enemy);
    // Rooks, bishops, golds and silvers; knights and lances too unless only the major and
    // gold-like prizes are wanted.
    const int last_slot = minor ? 27 : 19;
    int n = 0;
    auto push = [&](int from, int to) {
        if (n < 5)
            out[n++] =
                def_capture_pair{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    };
    for (int slot = 38; slot >= last_slot && n < 5; --slot) {
        const int square = slot_square(slot, enemy);
        if (!square) continue;
        const attack_cell attackers = free_cell(square, si);
        for (int i = 0; i < attackers.count && n < 5; ++i) {
            if (seen_before(attackers, i)) continue;
            const int a = attackers.from[i];
            const int code = code_at(a);
            if (!is_side_piece(code, side)) continue;
            if (is_king(code) && attack_map.full.count(square, oi) != 0) continue;
            const int status = promotion_status_nodrop(a, square, code);
            push(a, status != 0 ? square | promote_flag : square);
            // A lance, knight or silver may do better staying unpromoted: both forms go in.
            const int kind = kind_of(code);
            if (status == 1 && kind != kind_pawn && kind != kind_bishop && kind != kind_rook)
                push(a, square);
        }
    }
    return n;
}

void def_discover_against(int side, int attacker) {
    refresh_cur_pointers();
    if (!is_board_square(attacker)) return;
    // A lance looks only forward: up the board for sente, down for gote.
    const int lance_step = side ? -1 : 1;
    for (int slot = 19; slot <= 22; ++slot) {
        const int s = slot_square(slot, side);
        if (s && kind_of(cur_board[s]) == kind_lance && file_of(s) == file_of(attacker))
            def_discover_line(side, s, lance_step, attacker);
    }
    static constexpr int rook_steps[4] = {-10, -1, 10, 1};
    static constexpr int bishop_steps[4] = {-11, 9, 11, -9};
    for (int slot = 37; slot <= 38; ++slot)
        if (const int s = slot_square(slot, side))
            for (int step : rook_steps) def_discover_line(side, s, step, attacker);
    for (int slot = 35; slot <= 36; ++slot)
        if (const int s = slot_square(slot, side))
            for (int step : bishop_steps) def_discover_line(side, s, step, attacker);
}

void def_discover_line(int side, int square, int step, int attacker) {
    refresh_cur_pointers();
    // A stale attacker (emptied, or the side's own piece) uncovers nothing worth a move.
    if (!side_piece_at(square, side) || !side_piece_at(attacker, opponent_of(side))) return;
    const int g = first_occupied(square, step);
    if (!g) return;
    const int code = cur_board[g];
    if (!is_side_piece(code, side) || is_king(code)) return;
    if (first_occupied(g, step) != attacker) return;
    def_discover_moves(square, step, g, attacker, code, kind_of(cur_board[attacker]));
}

void def_discover_moves(int square, int step, int blocker, int attacker, int code, int kind) {
    refresh_cur_pointers();
    if (!is_board_square(square) || !is_board_square(attacker)) return;
    const int mover = code_at(blocker);
    if (!is_piece(mover) || mover != code) return;
    const int side = owner_of(mover);
    const int enemy_king = king_square_of(opponent_of(side));
    if (!enemy_king) return;
    const int oi = side_index(opponent_of(side));
    // Moving off a square the opponent attacks costs nothing; otherwise the piece is counted
    // as given for whatever it lands on.
    const int leaving_cost = attack_map.free.count(blocker, oi) != 0 ? 0 : value_of(code);
    const int slider_promotes = promotion_status_at(square, attacker) != 0;
    const int slider_gain = slider_promotes ? piece_values.promo_gain[kind_of(code_at(square))] : 0;
    const int prize = kind >= 0 && kind < 16 ? piece_values.value[kind] : 0;

    sq_list targets;
    piece_targets(blocker, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int d = targets.square[i];
        const int dir = step_between(blocker, d);
        if (dir == step || dir == -step) continue;
        const int p = promotion_status_at(blocker, d);
        const int moved = p != 0 ? promote_code(code) : code;
        if (!piece_can_reach(moved, d, enemy_king)) continue;
        const int m = value_of(cur_board[d]) - leaving_cost + prize + slider_gain;
        if (m >= 0) movlist_add(blocker, p != 0 ? d | promote_flag : d, m);
    }
}

}  // namespace quendo
