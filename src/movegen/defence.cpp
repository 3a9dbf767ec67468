// The defence generator: answers to the opponent's move in cur_move and guards of the squares
// around the own king, in a fixed order of steps, then the clean-up filter and sort. The answer
// functions (def_*) live in the defence_*.cpp files; this file holds the steps that call them
// and the moves the steps add themselves.
#include "movegen/defence.h"

#include <cstdlib>

#include "movegen/attack_moves.h"
#include "movegen/evasions.h"
#include "plans/target_interpose.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/node_state.h"
#include "search/zone_squares.h"

namespace quendo {

defence_context_t defence_context;

namespace {

// The base priority handed to the answer functions.
constexpr int base_priority = 50;

bool orthogonal(int d) {
    return d == 1 || d == -1 || d == 10 || d == -10;
}

int free_count(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
int value_of_code(int code) {
    return piece_values.value[code & 0x0F];
}

// True when q is the square `files` files and `ranks` ranks at most from k, taken on the board
// itself: an offset that runs off one rank edge and wraps onto the other end of a
// neighbouring file lands far from k and is refused.
bool near_square(int q, int k, int files, int ranks) {
    return is_board_square(q) && std::abs(file_of(q) - file_of(k)) <= files &&
           std::abs(rank_of(q) - rank_of(k)) <= ranks;
}

// Every move of the side's piece on s with movlist_add_promo, except (when skip_drop_target)
// a move onto the square the answered drop landed on.
void add_piece_moves(int s, int side, bool skip_drop_target) {
    sq_list targets;
    move_targets(s, side, targets);
    const defence_context_t& c = defence_context;
    for (int i = 0; i < targets.count; ++i) {
        const int d = targets.square[i];
        if (skip_drop_target && def_onto_dropped_square(c.threat_from, c.threat_to, d)) continue;
        movlist_add_promo(s, d, base_priority);
    }
}

// The moves and drops of the side that attack the answered square T, above 15 at the root
// and 30 deeper; deeper still, a cheap attack onto a square the opponent holds twice is left
// out, and a drop must land where it is supported, unopposed or close to the own king.
void attack_moves_on_target(int side, int t, int king) {
    const int si = side_index(side);
    const int oi = 1 - si;
    gen_attack_moves(t, side, 1);
    sort_attack_moves();
    const int threshold = cur_ply == 0 ? 15 : 30;
    // Copied: the adders never refill the list, but the copy keeps that an assumption of
    // nobody.
    const attack_move_list_t list = attack_move_list;
    for (int i = 0; i < list.count; ++i) {
        const attack_move_entry& e = list.entry[i];
        const int s = e.score;
        if (s <= threshold) continue;
        const int to = target_of(e.to);
        const int mover = cur_board[e.from];
        if (cur_ply > 0 && free_count(to, oi) >= 2 && s <= 50 - value_of_code(mover)) continue;
        if (is_drop_from(e.from) && !(free_count(to, si) > 0 || free_count(to, oi) == 0 ||
                                      (is_board_square(king) && distance_table[to][king] <= 4)))
            continue;
        movlist_add(e.from, e.to, s);
    }
}

// Pawn drops that cut the line between the king and the origin of the opponent's move, and
// on the line beyond the origin where the side already attacks the square.
void pawn_interpositions(int side, int from, int king, int g) {
    const int si = side_index(side);
    const int slot = hand_slot(si, kind_pawn);
    auto drop_pawn = [&](int q) {
        if (can_place_piece(kind_pawn, q, side) && !is_pawn_drop_mate(slot, q))
            movlist_add(slot, q, base_priority);
    };
    for (int q = king + g; q != from && is_board_square(q) && cur_board[q] == empty_code; q += g)
        drop_pawn(q);
    for (int q = from + g; is_board_square(q) && cur_board[q] == empty_code; q += g)
        if (free_count(q, si) > 0) drop_pawn(q);
}

// The answers to the move itself (T a board square).
void answer_the_move(int side, int from, int to, int king) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const bool from_on_board = is_board_square(from);
    // Once the move is made its origin is empty and nothing reaches the king from T, so the
    // line flag is set for every made board move; a threatened move sets it only when the
    // piece would not attack the king from T.
    const bool line_flag = from_on_board && piece_can_reach(cur_board[from], to, king) == 0;

    if (is_piece(cur_board[to])) def_answer_attackers(to, base_priority, side);
    attack_moves_on_target(side, to, king);
    if (from_on_board) def_attack_along_origin(side, from, to);
    def_back_up_attackers(side, to);
    if (is_drop_from(from) && cur_board[to] == empty_code &&
        free_count(to, si) >= free_count(to, oi))
        def_drop_guard(side, to);
    if (free_count(to, oi) > 1 &&
        attack_map.free.attacker(to, oi, 0) == attack_map.free.attacker(to, oi, 1))
        def_cut_battery(side, from, to);
    gen_target_interpose(to, base_priority, side, 0, 3);
    def_interpose_first_attacker(side, to);
    if (is_side_piece(cur_board[to], side)) add_piece_moves(to, side, false);

    if (!line_flag || !is_board_square(king)) return;
    const int g = line_step_between(king, from);
    if (g == 0) return;
    if (hand_count(si, kind_pawn) > 0) pawn_interpositions(side, from, king, g);
    // The first piece beyond the origin on the king's line: attacking it answers a piece that
    // could come through the opened line.
    for (int q = from + g; is_board_square(q); q += g) {
        if (cur_board[q] == empty_code) continue;
        def_attack_square_moves(side, q, from, to);
        break;
    }
}

// The eight squares around the king's area centre: answers to the opponent's attacks on them
// and every move of the side's pieces standing there.
void guard_king_area(int side, int centre) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const defence_context_t& c = defence_context;
    const bool answered_drop = is_drop_from(c.threat_from);
    for (int d : king_scan_steps) {
        const int v = centre + d;
        if (!is_board_square(v)) continue;
        if (free_count(v, oi) > 0) {
            def_answer_attackers(v, base_priority, side);
            gen_target_interpose(v, base_priority, side, 0, 3);
            def_interpose_near_king(side, v, base_priority);
            def_fork_attacker_and_king(v, base_priority, side);
            if (free_count(v, oi) >= free_count(v, si) && v != c.threat_to)
                def_attack_square_moves(side, v, c.threat_from, c.threat_to);
        }
        if (is_side_piece(cur_board[v], side)) add_piece_moves(v, side, answered_drop);
    }
}

// Captures of the opponent's better pieces near the root.
void capture_better_pieces(int side) {
    const int oi = 1 - side_index(side);
    def_capture_pair pairs[5];
    const int n = def_list_captures(0, side, pairs);
    for (int i = 0; i < n && i < 5; ++i) {
        const int from = pairs[i].from;
        const int to = target_of(pairs[i].to);
        if (!is_board_square(from) || !is_board_square(to)) continue;
        const int vc = value_of_code(cur_board[to]);
        const int vm = value_of_code(cur_board[from]);
        int priority = base_priority;
        if (free_count(to, oi) == 0)
            priority = base_priority + vc;
        else if (vm < vc)
            priority = base_priority + vc - vm;
        movlist_add(pairs[i].from, pairs[i].to, priority);
    }
}

// The opponent's piece that moved last (or, when the side's previous move came from the
// shallow mate search, the one it moved before that) is worth taking.
void capture_recent_piece(int side) {
    if (cur_ply < 1) return;
    int s = target_of(opponent_last_move(cur_ply).to);
    if (cur_ply >= 3 && (side_previous_move(cur_ply).tag & 0x0F) == tag_check)
        s = target_of(move_plies_back(cur_ply, 3).to);
    if (is_board_square(s) && is_enemy_piece(cur_board[s], side))
        def_capture_piece(side, s, base_priority);
}

// The ring of squares two steps from the king, in a fixed order of offsets.
constexpr int ring_offsets[16] = {-22, -21, -20, -19, -18, -12, -8, -2,
                                  2,   8,   12,  18,  19,  20,  21, 22};

void guard_outer_ring(int side, int king) {
    const int oi = 1 - side_index(side);
    for (int offset : ring_offsets) {
        const int e = king + offset;
        if (!near_square(e, king, 2, 2)) continue;
        if (is_enemy_piece(cur_board[e], side) && attack_map.full.count(e, oi) == 1) {
            def_cut_guard_line(side, e);
        } else if (free_count(e, oi) > 0) {
            def_answer_attackers(e, base_priority, side);
            const int n = cur_movlist().count;
            gen_target_interpose(e, base_priority, side, 0, 3);
            def_prune_unsupported_drops(n);
        }
    }
}

// The three squares two ranks in front of the king (on the king's file and the two beside).
void guard_front_squares(int side, int king) {
    const int oi = 1 - side_index(side);
    const defence_context_t& c = defence_context;
    const int f = side ? -1 : 1;  // one rank forward
    for (int q : {king + 10 + 2 * f, king + 2 * f, king - 10 + 2 * f}) {
        if (!near_square(q, king, 1, 2)) continue;
        if (cur_board[q] == empty_code) {
            if (free_count(q, oi) > 0) def_attack_square_moves(side, q, c.threat_from, c.threat_to);
        } else if (is_side_piece(cur_board[q], side)) {
            add_piece_moves(q, side, false);
        }
    }
}

// A rook of the opponent on a file two files beside the king, with the file between empty.
void guard_side_rook_files(int side, int king) {
    for (int d : {10, -10}) {
        const int next = king + d;
        const int far = king + 2 * d;
        if (!is_board_square(next) || !is_board_square(far)) continue;
        if (cur_board[next] != empty_code) continue;
        if (cur_board[far] == empty_code || is_side_piece(cur_board[far], side))
            def_block_side_rook(side, far);
    }
}

// Drops of a rook or bishop on the line behind the origin of the opponent's move, which the
// move has opened or the threatened piece would open.
void counter_line_drops(int side, int from, int to) {
    const int si = side_index(side);
    const int oi = 1 - si;
    const int a = line_step_between(from, to);
    if (a == 0) return;
    const int kind = orthogonal(a) ? kind_rook : kind_bishop;
    if (hand_count(si, kind) == 0) return;
    const int mover = kind_of(cur_board[from]);
    const bool same_line_piece = kind == kind_rook ? (mover == kind_rook || mover == kind_dragon)
                                                   : (mover == kind_bishop || mover == kind_horse);
    const int slot = hand_slot(si, kind);
    for (int q = from - a; is_board_square(q) && cur_board[q] == empty_code; q -= a) {
        const int opp = free_count(q, oi);
        const bool drop = same_line_piece ? opp <= 1 && free_count(q, si) > 0 : opp == 0;
        if (drop) movlist_add(slot, q, 50);
    }
}

}  // namespace

int gen_defence(int side) {
    refresh_cur_pointers();
    cur_movlist().count = 0;
    const int si = side_index(side);
    const int king = cur_piece_list[king_slot(side)];
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    const bool has_king = is_board_square(king);
    count_hands();
    build_attack_maps();

    defence_context.threat_from = cur_move.from;
    defence_context.threat_to = static_cast<std::uint8_t>(target_of(cur_move.to));
    defence_context.own_index = static_cast<std::uint8_t>(si);
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - si);
    own_best_gain = 0;
    opp_best_gain = 0;
    const int from = defence_context.threat_from;
    const int to = defence_context.threat_to;
    const bool to_on_board = is_board_square(to);
    const bool from_on_board = is_board_square(from);

    if (to_on_board) answer_the_move(side, from, to, king);
    if (has_king) {
        gen_king_escapes(king, base_priority, side);
        guard_king_area(side, king_area_centre(king));
    }
    if (cur_ply <= 1) capture_better_pieces(side);
    if (has_king) {
        for (int d : king_scan_steps) {
            const int q = king + d;
            if (is_board_square(q) && q != to && cur_board[q] == empty_code)
                def_drop_guard(side, q);
        }
    }
    capture_recent_piece(side);
    if (has_king && cur_ply <= 3) {
        guard_outer_ring(side, king);
        guard_front_squares(side, king);
        guard_side_rook_files(side, king);
    }
    if (from_on_board && to_on_board) {
        counter_line_drops(side, from, to);
        if (is_board_square(enemy_king)) def_counter_check_line(from, to, side, enemy_king);
        movlist_remove_drops_to(to);
    }
    // Useless re-drops and moves back and forth, by the last moves of the line.
    prune_by_history(side);
    movlist_filter_sort();
    return cur_movlist().count;
}

}  // namespace quendo
