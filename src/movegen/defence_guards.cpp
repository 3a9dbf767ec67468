// The defence answers that drop guards on squares the opponent's pieces reach, cut the lines
// of its sliders, interpose next to the king and block rooks coming down a side file.
//
// Every walk along a line starts next to its square, goes one unit step at a time over empty
// board squares and ends at the first piece or at the wall; no square off the board is read.
// Counts are the free map's, attacker lists too unless the full map is named; the side's and
// the opponent's indexes come from defence_context, which gen_defence filled.
#include "movegen/defence.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"

namespace quendo {

namespace {

// The priority of drops that block a line rather than guard a square.
constexpr int block_priority = 40;
constexpr int guard_priority = 50;

int own_index() {
    return defence_context.own_index;
}
int opponent_index() {
    return defence_context.opponent_index;
}
int own_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, own_index()) : 0;
}
int opponent_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, opponent_index()) : 0;
}
bool is_empty_square(int s) {
    return is_board_square(s) && cur_board[s] == empty_code;
}

// True when the attacker entry i of the cell repeats an earlier one: a slider behind a piece
// of its own side on the same line is recorded under the front piece's square, so the square
// is one attacker, and answering it twice would double its moves' priority through the
// list's merge.
bool repeats_earlier(const attack_cell& cell, int i) {
    for (int j = 0; j < i; ++j)
        if (cell.from[j] == cell.from[i]) return true;
    return false;
}

const attack_cell& opponent_cell(const attack_table& table, int s) {
    return table.cell[s][opponent_index()];
}

bool is_rook_or_dragon(int code) {
    const int k = kind_of(code);
    return k == kind_rook || k == kind_dragon;
}

// The side's drops of pawn, lance and knight onto the empty square q, each as far as the
// piece could move from there and the file has no pawn of the side.
void add_small_blocking_drops(int side, int q) {
    for (int kind = kind_pawn; kind <= kind_knight; ++kind) {
        if (hand_count(own_index(), kind) == 0 || !can_place_piece(kind, q, side)) continue;
        movlist_add(hand_slot(own_index(), kind), q, block_priority);
    }
}

}  // namespace

void def_drop_guard(int side, int square) {
    const int from = defence_context.threat_from;
    const int to = defence_context.threat_to;
    // The opponent's board move has just landed there: the square is taken, or about to be.
    if (is_board_square(to) && is_board_square(from) && square == to) return;
    // A drop needs an empty square; the callers' lines and rings may hand in any square.
    if (!is_empty_square(square)) return;
    const int own = own_index();
    const bool covered = own_count(square) > 0 || opponent_count(square) == 0;
    for (int kind = kind_pawn; kind <= kind_rook; ++kind) {
        if (hand_count(own, kind) == 0 || !can_place_piece(kind, square, side)) continue;
        const int slot = hand_slot(own, kind);
        if (kind == kind_pawn && is_pawn_drop_mate(slot, square)) continue;
        // A lance one rank short of the far edge guards no more than a pawn would; the pawn
        // takes the square when it can be dropped in this file.
        if (kind == kind_lance && rank_of(square) == (side ? 2 : 8) && hand_count(own, kind_pawn) &&
            !has_pawn_in_file(square, side))
            continue;
        // On a square the opponent takes and the side does not defend, the piece is likely
        // lost: the dearer it is, the lower the drop ranks.
        const int priority = covered ? guard_priority : guard_priority - capture_value[kind];
        movlist_add(slot, square, priority);
    }
}

void def_cut_battery(int side, int from, int to) {
    if (!is_board_square(from) || !is_board_square(to)) return;
    const int d = line_step_between(to, from);
    if (d == 0) return;
    const bool near_root = cur_ply <= 2;
    const attack_cell& behind_from = opponent_cell(attack_map.free, from);
    for (int i = 0; i < behind_from.count; ++i) {
        if (repeats_earlier(behind_from, i)) continue;
        const int z = behind_from.from[i];
        if (step_between(from, z) != d) continue;
        for (int q = from + d; q != z && is_board_square(q); q += d)
            if (near_root || own_count(q) > 0) def_drop_guard(side, q);
        // A second slider backing the first one up along the same line.
        const attack_cell& behind_z = opponent_cell(attack_map.free, z);
        for (int j = 0; j < behind_z.count; ++j) {
            if (repeats_earlier(behind_z, j)) continue;
            const int w = behind_z.from[j];
            if (step_between(z, w) != d) continue;
            for (int q = z + d; q != w && is_board_square(q); q += d)
                if (own_count(q) > 0) def_drop_guard(side, q);
        }
    }
}

void def_cut_guard_line(int side, int square) {
    if (!is_board_square(square)) return;
    const attack_cell& guards = opponent_cell(attack_map.full, square);
    for (int i = 0; i < guards.count; ++i) {
        if (repeats_earlier(guards, i)) continue;
        const int a = guards.from[i];
        if (!is_slider_code(cur_board[a])) continue;
        const int g = line_step_between(square, a);
        if (g == 0) continue;
        for (int q = square + g; is_empty_square(q); q += g)
            if (own_count(q) > 0) def_drop_guard(side, q);
    }
}

void def_interpose_near_king(int side, int square, int base) {
    if (!is_empty_square(square)) return;
    const bool near_root = cur_ply <= 2;
    const int own_king = cur_piece_list[king_slot(side)];
    const attack_cell& attackers = opponent_cell(attack_map.full, square);
    for (int i = 0; i < attackers.count; ++i) {
        if (repeats_earlier(attackers, i)) continue;
        const int a = attackers.from[i];
        if (!is_slider_code(cur_board[a])) continue;
        const int g = line_step_between(square, a);
        if (g == 0) continue;
        for (int q = square + g; is_empty_square(q); q += g) {
            const int n = own_count(q);
            const int opp = opponent_count(q);
            // Deeper in the tree a drop on a square the opponent takes for nothing, or one
            // only the king defends against two attackers, just loses the piece.
            const bool lost = n == 0 && opp > 0;
            const bool king_alone = n == 1 && own_king != 0 &&
                                    attack_map.free.first(q, own_index()) == own_king && opp >= 2;
            if (near_root || (!lost && !king_alone)) def_drop_guard(side, q);
            if (n < 2) continue;
            const attack_cell& own = attack_map.free.cell[q][own_index()];
            for (int j = 0; j < own.count; ++j)
                if (!repeats_earlier(own, j)) movlist_add_promo(own.from[j], q, base);
        }
    }
}

void def_prune_unsupported_drops(int first_index) {
    movlist_t& list = cur_movlist();
    int i = first_index < 0 ? 0 : first_index;
    while (i < list.count) {
        const movlist_entry& e = list.entry[i];
        // movlist_remove moves the last entry into slot i, which is examined next.
        if (is_drop_from(e.from) && own_count(target_of(e.to)) == 0)
            movlist_remove(i);
        else
            ++i;
    }
}

int def_file_rook_attacker(int square) {
    if (!is_board_square(square)) return 0;
    const attack_cell& attackers = opponent_cell(attack_map.free, square);
    for (int i = 0; i < attackers.count; ++i) {
        const int a = attackers.from[i];
        if (is_rook_or_dragon(cur_board[a]) && file_of(a) == file_of(square)) return a;
    }
    return 0;
}

void def_block_side_rook(int side, int square) {
    const int rook = def_file_rook_attacker(square);
    if (rook == 0) return;
    const int g = line_step_between(square, rook);
    if (g == 0) return;
    // The square where a pawn of the side attacks the rook.
    const int rook_front = side ? rook + 1 : rook - 1;
    for (int q = square + g; is_empty_square(q); q += g) {
        if (own_count(q) > 0) {
            add_small_blocking_drops(side, q);
        } else if (q == rook_front && hand_count(own_index(), kind_pawn) &&
                   can_place_piece(kind_pawn, q, side)) {
            movlist_add(hand_slot(own_index(), kind_pawn), q, block_priority);
        }
    }
}

int def_bishop_diagonal_open(int side, int square) {
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(enemy_king) || !is_board_square(square)) return 0;
    if (hand_count(own_index(), kind_bishop) == 0) return 0;
    const int g = line_step_between(enemy_king, square);
    if (g != 9 && g != -9 && g != 11 && g != -11) return 0;
    bool some_free = false;
    for (int s = enemy_king + g; s != square; s += g) {
        if (!is_empty_square(s)) return 0;
        if (opponent_count(s) == 0) some_free = true;
    }
    return some_free ? 1 : 0;
}

void def_interpose_first_attacker(int side, int to) {
    if (!is_board_square(to) || opponent_count(to) == 0) return;
    const int a = attack_map.free.first(to, opponent_index());
    const int g = line_step_between(to, a);
    if (g == 0) return;
    for (int q = to + g; is_empty_square(q); q += g)
        if (own_count(q) > 0 || def_bishop_diagonal_open(side, q))
            add_small_blocking_drops(side, q);
}

}  // namespace quendo
