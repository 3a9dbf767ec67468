// The defence answers along lines: backing up attackers, counter-attacks through the vacated
// origin, counter-checks, forks of an attacker with the enemy king, and attack moves.
//
// Every walk reads squares through code_at, which answers "wall" for anything off the board,
// so a line that runs out at an edge stops there and never indexes past it.
#include <cstdint>

#include "movegen/attack_moves.h"
#include "movegen/defence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"

namespace quendo {

namespace {

constexpr int answer_priority = 50;

int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
bool is_empty_square(int s) {
    return code_at(s) == empty_code;
}
int own_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, defence_context.own_index) : 0;
}
int opp_count(int s) {
    return is_board_square(s) ? attack_map.free.count(s, defence_context.opponent_index) : 0;
}
int own_attacker(int s, int i) {
    return attack_map.free.attacker(s, defence_context.own_index, i);
}
int value_of(int code) {
    return capture_value[code & 0x0F];
}
bool is_diagonal(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}
// The step a lance of the side moves by: toward rank 1 for sente, rank 9 for gote.
int lance_step(int side) {
    return side ? -1 : 1;
}
// The kind or its promoted form: a bishop or horse for the bishop, a rook or dragon for the rook.
bool of_family(int code, int kind) {
    const int k = kind_of(code);
    return k == kind || k == (kind | promoted_bit);
}
// A drop of the kind from the side's hand, when it holds one.
void add_drop(int kind, int square, int priority) {
    const int index = defence_context.own_index;
    if (hand_count(index, kind) == 0) return;
    movlist_add(hand_slot(index, kind), square, priority);
}
// True when every square strictly between a and b is empty; false when they share no line.
bool path_clear(int a, int b) {
    if (a == b) return true;
    const int d = line_step_between(a, b);
    if (d == 0) return false;
    for (int s = a + d; s != b; s += d)
        if (!is_empty_square(s)) return false;
    return true;
}
// Each of the side's attackers of q of the kind's family moves there, promoting when it may.
void move_family_to(int q, int kind, int priority) {
    for (int i = 0; i < own_count(q); ++i) {
        const int a = own_attacker(q, i);
        if (!of_family(code_at(a), kind)) continue;
        movlist_add(a, promotion_status_at(a, q) != promo_never ? q | promote_flag : q, priority);
    }
}

}  // namespace

// The side's attackers of `to` get a second piece behind them on the same line: a bishop drop
// behind a diagonal attacker, a rook drop behind an orthogonal one, and a lance drop when the
// lance would stand straight below the attacker and point through it at `to`.
void def_back_up_attackers(int side, int to) {
    if (!is_board_square(to)) return;
    for (int i = 0; i < own_count(to); ++i) {
        const int a = own_attacker(to, i);
        if (kind_of(code_at(a)) == kind_knight) continue;
        const int e = line_step_between(to, a);
        if (e == 0 || !is_empty_square(a + e)) continue;
        if (is_diagonal(e)) {
            add_drop(kind_bishop, a + e, answer_priority);
            continue;
        }
        add_drop(kind_rook, a + e, answer_priority);
        if (e == -lance_step(side)) add_drop(kind_lance, a + e, answer_priority);
    }
}

// The opponent's piece left `from` along a line to `to`: the squares behind the origin now see
// through it to `to`. A slider placed there attacks the moved piece along the opened line.
void def_attack_along_origin(int side, int from, int to) {
    if (!is_board_square(from) || !is_board_square(to)) return;
    const int a = line_step_between(from, to);
    if (a == 0) return;  // a knight's jump, or no shared line
    if (!is_empty_square(from - a)) return;
    const bool lance_allowed = a == lance_step(side);
    const int major = is_diagonal(a) ? kind_bishop : kind_rook;
    for (int q = from - a; is_empty_square(q); q -= a) {
        const int own = own_count(q), opp = opp_count(q);
        if (own < opp) continue;
        // A major piece goes where nothing cheaper than a bishop can take it.
        const bool major_allowed =
            opp == 0 ||
            value_of(code_at(attack_map.free.first(q, defence_context.opponent_index))) >=
                capture_value[kind_bishop];
        if (lance_allowed) add_drop(kind_lance, q, answer_priority);
        if (major_allowed) add_drop(major, q, answer_priority);
        if (own <= opp) continue;
        for (int i = 0; i < own; ++i) {
            const int s = own_attacker(q, i);
            const int code = code_at(s);
            if ((lance_allowed && kind_of(code) == kind_lance) ||
                (major_allowed && kind_of(code) == major))
                movlist_add(s, q, answer_priority);
        }
    }
}

// The opponent's move opened a line from its origin to its own king: a slider of the side
// placed behind the origin on that line gives check, and a piece of the side standing on it in
// front of a friendly slider discovers check by moving.
void def_counter_check_line(int from, int to, int side, int enemy_king) {
    if (!is_board_square(from) || !is_board_square(enemy_king)) return;
    const int back = line_step_between(to, from);
    int d = 0;
    for (int step : king_scan_steps) {
        if (step == back) continue;
        int s = from + step;
        while (is_empty_square(s)) s += step;
        if (s == enemy_king) {
            d = step;
            break;
        }
    }
    if (d == 0) return;

    const int major = is_diagonal(d) ? kind_bishop : kind_rook;
    // The side's first guard of the origin stays where it is.
    const int origin_guard = attack_map.free.first(from, defence_context.own_index);
    for (int q = from - d;; q -= d) {
        const int code = code_at(q);
        if (code == empty_code) {
            if (opp_count(q) > 0) continue;
            // Not an else: a lance in hand does not keep the bishop or rook from the square.
            if (d == lance_step(side)) add_drop(kind_lance, q, answer_priority);
            add_drop(major, q, answer_priority);
            for (int i = 0; i < own_count(q); ++i) {
                const int s = own_attacker(q, i);
                if (s != origin_guard && of_family(code_at(s), major))
                    movlist_add(s, q, answer_priority);
            }
            continue;
        }
        if (!is_side_piece(code, side) || own_count(q) == 0) return;
        for (int i = 0; i < own_count(q); ++i) {
            const int s = own_attacker(q, i);
            if (!of_family(code_at(s), major) || step_between(s, q) != d) continue;
            sq_list targets;
            move_targets(q, side, targets);
            for (int j = 0; j < targets.count; ++j) {
                const int t = targets.square[j];
                const int status = promotion_status_at(q, t);
                if (status != promo_never) movlist_add(q, t | promote_flag, answer_priority);
                if (status != promo_must) movlist_add(q, t, answer_priority);
            }
        }
        return;
    }
}

// For each opponent's attacker A of the square, the squares from which one bishop or rook would
// attack both A and the opponent's king.
void def_fork_attacker_and_king(int square, int base, int side) {
    if (!is_board_square(square) || opp_count(square) == 0) return;
    const int ek = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(ek)) return;
    const int fk = file_of(ek), rk = rank_of(ek);
    for (int i = 0; i < opp_count(square); ++i) {
        const int a = attack_map.free.attacker(square, defence_context.opponent_index, i);
        const int fa = file_of(a), ra = rank_of(a);
        // Off both of the king's diagonals, and on the same colour of square: each diagonal
        // of A crosses the other diagonal of the king on a square.
        if (rk - fk != ra - fa && fk + rk != fa + ra && (fk + rk) % 2 == (fa + ra) % 2) {
            const int crossings[2][2] = {
                {(fa + ra - (rk - fk)) / 2, (fa + ra + (rk - fk)) / 2},
                {(fk + rk - (ra - fa)) / 2, (fk + rk + (ra - fa)) / 2},
            };
            for (const auto& c : crossings)
                if (c[0] >= 1 && c[0] <= 9 && c[1] >= 1 && c[1] <= 9)
                    def_fork_square(side, make_square(c[0], c[1]), ek, a, base, kind_bishop);
        }
        def_fork_square(side, make_square(fa, rk), ek, a, base, kind_rook);
        def_fork_square(side, make_square(fk, ra), ek, a, base, kind_rook);
        def_fork_on_file(side, ek, a, base, kind_rook);
    }
}

void def_fork_square(int side, int square, int enemy_king, int attacker, int base, int kind) {
    if (!is_board_square(square) || !is_board_square(enemy_king) || !is_board_square(attacker))
        return;
    if (opp_count(square) > 0) return;
    if (!path_clear(enemy_king, square) || !path_clear(square, attacker)) return;
    const int code = cur_board[square];
    if (code == empty_code)
        add_drop(kind, square, base);
    else if (is_side_piece(code, side))
        return;
    move_family_to(square, kind, base);
}

// The attacker stands on the king's file with nothing between them: a rook between them
// attacks both.
void def_fork_on_file(int, int enemy_king, int attacker, int base, int kind) {
    if (!is_board_square(enemy_king) || !is_board_square(attacker) || attacker == enemy_king ||
        file_of(attacker) != file_of(enemy_king) || !path_clear(enemy_king, attacker))
        return;
    const int d = attacker > enemy_king ? 1 : -1;
    for (int q = enemy_king + d; q != attacker; q += d) {
        if (opp_count(q) > 0) continue;
        add_drop(kind, q, base);
        move_family_to(q, kind, base);
    }
}

// The side's moves that attack `square`, by the attack-square generator's scores.
void def_attack_square_moves(int side, int square, int from, int to) {
    if (!is_board_square(square)) return;
    gen_attack_moves(square, side, 1);
    const attack_move_list_t moves = attack_move_list;
    const bool move_made_onto_to = is_board_square(to) && is_board_square(from);
    for (int i = 0; i < moves.count; ++i) {
        const attack_move_entry& e = moves.entry[i];
        const int s = e.score;
        if (s <= 30) continue;
        const int target = target_of(e.to);
        // Deeper in the tree a move into a doubly guarded square must be cheap enough to lose.
        if (cur_ply > 0 && opp_count(target) >= 2 && s <= 50 - value_of(cur_board[e.from]))
            continue;
        // The square the opponent's board move landed on is answered by captures, not drops.
        if (move_made_onto_to && is_drop_from(e.from) && target == to) continue;
        movlist_add(e.from, e.to, s);
    }
}

int def_onto_dropped_square(int from, int to, int dest) {
    return is_drop_from(from) && target_of(dest) == to ? 1 : 0;
}

}  // namespace quendo
