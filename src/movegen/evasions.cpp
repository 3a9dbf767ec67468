#include "movegen/evasions.h"

#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "tsume/checker_captures.h"

namespace quendo {

int evasion_keep_tallies = 0;

namespace {

int value_of(int code) {
    return piece_values.value[code & 0x0F];
}

const attack_table& full_map() {
    return attack_map.full;
}

// King moves to the squares the other side does not attack. The full map does not see past
// the king itself, so against a checking slider each target is tested again with the king
// moved there.
int king_escapes(int king, int base, int side, int only_target) {
    refresh_cur_pointers();
    if (!is_board_square(king)) return 0;
    std::uint8_t* board = cur_board;
    const int other = opponent_of(side);
    const int oi = side_index(other);
    bool slider_check = false;
    for (int i = 0; i < full_map().count(king, oi); ++i)
        slider_check |= is_slider_code(board[full_map().attacker(king, oi, i)]);
    const int king_code = board[king];
    int added = 0;
    for (int step : king_scan_steps) {
        const int t = king + step;
        if (only_target != 0 && t != only_target) continue;
        const int there = board[t];
        if (there == wall_code || is_side_piece(there, side)) continue;
        if (full_map().count(t, oi) != 0) continue;
        if (slider_check) {
            board[king] = empty_code;
            board[t] = static_cast<std::uint8_t>(king_code);
            const bool attacked = list_attackers(t, other, 1) > 0;
            board[t] = static_cast<std::uint8_t>(there);
            board[king] = static_cast<std::uint8_t>(king_code);
            if (attacked) continue;
        }
        const int priority =
            base + (there == empty_code ? 0 : value_of(there)) - threat_value(king, t);
        movlist_add(king, t, priority);
        ++added;
    }
    return added;
}

// Whether drops may go on the interposition square: the pruning of far squares in normal
// play. Returns false for no drops; pawn_only is set when only pawns are worth trying.
bool drops_allowed(int i, int n, int king, int step, int side, int checker, int p,
                   bool& pawn_only) {
    const int index = side_index(side);
    const int oi = 1 - index;
    const int checker_kind = kind_of(cur_board[checker]);
    pawn_only = false;
    if (i >= 3 && n == 0 && cur_ply >= 2 && normal_play) {
        // Far from the king only a pawn next to a lance, rook or dragon checking straight
        // down the file is worth it, when a second pawn is in hand and the square behind is
        // covered.
        const bool file_checker =
            checker_kind == kind_lance || checker_kind == kind_rook || checker_kind == kind_dragon;
        if (!file_checker || step != (side ? -1 : 1) || hand_count(index, kind_pawn) < 2 ||
            p + step != checker || full_map().count(p - step, index) == 0)
            return false;
        pawn_only = true;
    }
    if (i == 2 && n == 0 && normal_play && cur_ply > 0) {
        if (checker_kind == kind_bishop || checker_kind == kind_horse) return false;
        if (checker_kind == kind_lance) {
            const int a = side ? king - 11 : king - 9;
            const int b = side ? king + 9 : king + 11;
            bool open = false;
            for (int q : {a, b}) {
                const int there = cur_board[q];
                if ((there == empty_code || is_enemy_piece(there, side)) &&
                    full_map().count(q, oi) == 0) {
                    open = true;
                    break;
                }
            }
            if (!open) return false;
        }
    }
    return true;
}

void interposing_drops(int p, int i, int n, int h, int base, int side, bool pawn_only) {
    const int index = side_index(side);
    const int oi = 1 - index;
    const bool stop_after_pawn = normal_play && n == 0 && (cur_ply > 3 || (i == 2 && cur_ply == 0));
    for (int kind = kind_pawn; kind <= kind_rook; ++kind) {
        if (kind > kind_pawn && (pawn_only || stop_after_pawn)) break;
        if (hand_count(index, kind) == 0) continue;
        const int code = make_piece(side, kind);
        if (!can_place_piece(code, p, side)) continue;
        const int slot = hand_slot(index, kind);
        if (kind == kind_pawn && is_pawn_drop_mate(slot, p)) continue;
        // A lance one rank short of the end does no more than a pawn would there.
        if (kind == kind_lance && rank_of(p) == (side ? 2 : 8) &&
            hand_count(index, kind_pawn) > 0 && !has_pawn_in_file(p, side))
            continue;
        const int v = value_of(kind);
        int priority;
        if (n < h)
            priority = base - v;
        else if (h == 0)
            priority = base;
        else {
            const int exchange = base + value_of(cur_board[full_map().first(p, oi)]) - v;
            priority = exchange < base ? exchange : base;
        }
        movlist_add(slot, p, priority - kind + 5);
    }
}

// A square next to the king that only the king covers against two attackers: when an
// attacker standing there would check with the king unable to step away, a drop there is lost
// for nothing. The attacker is moved there with its piece-list entry, so that the attacker
// lists of the king's escape test see it on its new square.
bool drop_next_to_king_hopeless(int king, int side, int p) {
    const int other = opponent_of(side);
    std::uint8_t* board = cur_board;
    std::uint8_t* list = cur_piece_list;
    std::uint8_t* slots = cur_slot_board;
    sq_list attackers;
    attackers_of(p, other, 2, attackers);
    for (int j = 0; j < attackers.count; ++j) {
        const int x = attackers.square[j];
        const int code = board[x];
        const int placed =
            promotion_status_nodrop(x, p, code) != promo_never ? promote_code(code) : code;
        board[p] = static_cast<std::uint8_t>(placed);
        bool hopeless = false;
        if (is_attacked(king, other)) {
            const int slot = slots[x];
            const int saved_slot = slots[p];
            board[x] = empty_code;
            list[slot] = static_cast<std::uint8_t>(p);
            slots[p] = static_cast<std::uint8_t>(slot);
            hopeless = !king_has_escape(king, side);
            list[slot] = static_cast<std::uint8_t>(x);
            slots[p] = static_cast<std::uint8_t>(saved_slot);
            board[x] = static_cast<std::uint8_t>(code);
        }
        board[p] = empty_code;
        if (hopeless) return true;
    }
    return false;
}

void evasion_rest(int side, int king, bool node) {
    const int other = opponent_of(side);
    const int oi = side_index(other);
    if (full_map().count(king, oi) > 1 && list_attackers(king, other, 2) >= 2) return;
    const int checker = full_map().first(king, oi);
    if (checker == 0) return;
    movlist_add_captures_of(king, side, checker);
    if (!node && !evasion_keep_tallies) count_hands();
    gen_interpositions(king, 50, side, checker, node ? 1 : 0);
}

}  // namespace

int gen_king_escapes(int king, int base, int side) {
    return king_escapes(king, base, side ? sente : gote, 0);
}

int gen_king_escapes_node(int king, int base, int side) {
    side = side ? sente : gote;
    return king_escapes(king, base, side, castle_exit(side, king));
}

// A king in the corner castle checked by a lone gold, rook or promoted piece on the square in
// front of it: when that piece is undefended, controls the king's surroundings alone and the
// attacker has little in hand, taking it is the only king move worth searching.
int castle_exit(int side, int king) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    const int other = opponent_of(side);
    const int oi = side_index(other);
    int exit = 0;
    if (side) {
        if (king == 88) exit = 78;
        if (king == 28) exit = 38;
    } else {
        if (king == 22) exit = 32;
        if (king == 82) exit = 72;
    }
    if (exit == 0) return 0;
    const int code = cur_board[exit];
    if (!is_enemy_piece(code, side)) return 0;
    const int kind = kind_of(code);
    if (kind != kind_gold && kind != kind_rook && !is_promoted(code)) return 0;
    if (full_map().count(exit, oi) != 0) return 0;
    count_hands();
    const int non_pawns = hand_total(oi) - hand_count(oi, kind_pawn);
    if (hand_count(oi, kind_rook) != 0 || non_pawns > 2) return 0;
    for (int step : king_scan_steps) {
        const int q = exit + step;
        if (cur_board[q] == wall_code) continue;
        for (int i = 0; i < full_map().count(q, oi); ++i)
            if (full_map().attacker(q, oi, i) != exit) return 0;
    }
    for (int slot : {37, 38}) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(cur_board[s], other)) continue;
        if (side ? rank_of(s) >= 7 : rank_of(s) <= 3) return 0;
    }
    return exit;
}

void gen_interpositions(int king, int base, int side, int checker, int node_flag) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    const int index = side_index(side);
    const int oi = 1 - index;
    const int step = step_between(king, checker);
    if (!is_board_square(king) || step == no_step || is_knight_step(step)) return;
    if (cur_board[king + step] != empty_code) return;
    int i = 0;
    for (int p = king + step; p != checker && cur_board[p] == empty_code; p += step) {
        ++i;
        const int n = full_map().count(p, index);
        const int h = full_map().count(p, oi);
        // Board moves onto p; a square repeated in the list (an x-ray entry) right after
        // itself is proposed once.
        int previous = -1;
        for (int j = 0; j < n; ++j) {
            const int a = full_map().attacker(p, index, j);
            const bool repeated = a == previous;
            previous = a;
            if (repeated || is_king(cur_board[a])) continue;
            if (node_flag && n <= 1 && h != 0) {
                if (cur_ply > 5) continue;
                if (cur_ply > 3 && (cur_board[a] & 0x07) != kind_pawn) continue;
            }
            movlist_add_promo(a, p, n > h ? base : base - value_of(cur_board[a]));
        }
        if (i == 1 && n == 1 && h >= 2) {
            if (node_flag && cur_ply > 3) continue;
            if (drop_next_to_king_hopeless(king, side, p)) continue;
        }
        if (hand_total(index) == 0) continue;
        bool pawn_only = false;
        if (!drops_allowed(i, n, king, step, side, checker, p, pawn_only)) continue;
        interposing_drops(p, i, n, h, base, side, pawn_only);
    }
}

int gen_evasions(int side) {
    side = side ? sente : gote;
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(side)];
    build_attack_maps();
    cur_movlist().count = 0;
    if (!is_board_square(king) || cur_board[king] != make_piece(side, kind_king)) return 0;
    gen_king_escapes(king, 50, side);
    evasion_rest(side, king, false);
    movlist_filter_sort();
    return cur_movlist().count;
}

int gen_evasions_node(int side, int king) {
    side = side ? sente : gote;
    gen_king_escapes_node(king, 50, side);
    if (is_board_square(king)) evasion_rest(side, king, true);
    movlist_filter_sort();
    return cur_movlist().count;
}

}  // namespace quendo
