/*
 * Builds the attacker's checking moves for the current ply and gives them priorities.
 * oute_gen_ordered records both sides and the defending king in oute_state. If the attacker is
 * itself in check, it keeps only evasions that also check; otherwise it generates raw checks,
 * counts the king's flight squares and applies pattern bonuses. Those checks then pass through
 * filters that drop them, keep them at priority 0 or adjust their priority, before the final sort.
 * The filters rely on oute_state, king_escape_flags, the attack map and earlier moves, so all of
 * these must describe the same king and ply.
 */
#include "tsume/check_order.h"

#include <cstdlib>

#include "movegen/evasions.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "tsume/check_bonus.h"
#include "tsume/check_gen.h"

namespace quendo {

// Holds the result of the last count_king_escapes call. is_promising_check and is_escape_line_drop
// read it without recounting, so a count for another king in between would mislead them.
std::uint8_t king_escape_flags[8];

namespace {

int value_of(int code) {
    return piece_values.value[code & 15];
}

const attack_table& full() {
    return attack_map.full;
}

bool is_drop(int from) {
    return is_drop_from(from);
}

// The king step of flag i as a square offset for the defending king.
int flag_step(int i) {
    // The table is written for a gote king and negated for sente, so an index means the same
    // direction for both: index 6, step 1, is 52 for a gote king on 51 and 58 for a sente king on
    // 59.
    const int step = king_scan_steps[i];
    return oute_state.defender ? -step : step;
}

// A move of the line or of the record, k plies before cur_ply.
struct past_move {
    bool valid = false;
    bool drop = false;
    int from = 0;  // board square; for a drop the kind
    int to = 0;    // with the promote bit
    int piece = 0;
    int captured = 0;
};

past_move line_move(int ply) {
    const tsume_line_entry& e = tsume_line[ply];
    past_move m;
    // An entry whose target is 0 counts as no move, and callers must test valid before using the
    // other fields.
    m.valid = e.to != 0;
    m.drop = is_drop(e.from);
    m.from = m.drop ? (e.piece & 7) : e.from;
    m.to = e.to;
    m.piece = e.piece;
    m.captured = e.captured;
    return m;
}

// At the first plies of a solve the previous moves are the game record's last moves.
past_move move_back(int k) {
    const int ply = cur_ply - k;
    if (ply >= 0) return line_move(ply);
    const kifu_node* node = kifu_current;
    // Ply -1 is the record's current node, and each lower ply is one parent further up: with
    // cur_ply 0 and k 2, ply is -2 and the loop climbs once.
    for (int j = -1; j > ply && node; --j) node = kifu_parent(node);
    past_move m;
    if (!node || node == kifu_start_node() || node->is_result()) return m;
    m.valid = true;
    m.drop = node->is_drop();
    m.from = m.drop ? (node->from & 7) : node->from;
    m.to = node->to;
    m.piece = node->piece;
    m.captured = node->captured;
    return m;
}

bool is_slider_kind(int code) {
    return is_slider_code(code);
}

// ---- Entry rules ------------------------------------------------------------------------

// A lance, bishop or rook drop more than three squares from the king along its line.
bool is_far_line_drop(int from, int to) {
    if (!is_drop(from)) return false;
    const int kind = cur_board[from] & 7;
    if (kind != kind_lance && kind != kind_bishop && kind != kind_rook) return false;
    return distance_table[to][oute_state.king] > 3;
}

}  // namespace

int count_king_escapes(int defender) {
    refresh_cur_pointers();
    // Cleared before the king is looked up, so a missing king leaves no flags from an earlier
    // count.
    for (auto& f : king_escape_flags) f = 0;
    const int K = cur_piece_list[king_slot(defender)];
    if (!is_board_square(K)) return 0;
    const int attacker = opponent_of(defender);
    const int a = side_index(attacker);
    int g = 0;
    for (int i = 0; i < 8; ++i) {
        const int step = defender ? -king_scan_steps[i] : king_scan_steps[i];
        const int t = K + step;
        if (!is_board_square(t)) continue;
        const int c = cur_board[t];
        // The king's own pieces block it, while an attacker's piece can be taken if the next test
        // finds it unprotected.
        if (c && owner_of(c) != attacker) continue;
        if (full().count(t, a)) continue;
        king_escape_flags[i] = 1;
        ++g;
    }
    return g;
}

bool is_escape_line_drop(int, int from, int to) {
    if (!is_drop(from)) return false;
    const int kind = cur_board[from] & 7;
    if (kind != kind_rook && kind != kind_bishop) return false;
    int i = -1;
    for (int j = 0; j < 8; ++j)
        if (king_escape_flags[j]) i = j;
    if (i < 0) return false;
    // Even indexes are straight steps and odd ones diagonal, so a rook fits only an even flight
    // square and a bishop only an odd one.
    if (kind == kind_rook ? (i % 2) != 0 : (i % 2) == 0) return false;
    // The drop must land opposite the flight square, so that its line runs through the king onto
    // it: with a gote king on 55 and only 54 free (index 2), the rook belongs on 56.
    if (target_of(to) != oute_state.king - flag_step(i)) return false;
    // The king next to the square is one attacker of it, so a count of one leaves no other
    // defending piece to take the drop.
    return full().count(target_of(to), oute_state.defender_index) <= 1;
}

// Estimates from attack counts and flight squares, without playing the move, whether a check could
// mate at once. The tests run in order and the first that decides ends the method, so the later
// ones may assume the earlier ones passed.
bool is_promising_check(int side, int from, int to, int g, int tag) {
    const int K = oute_state.king;
    const int a = side_index(side), d = 1 - a;
    const int t = target_of(to);
    const bool drop = is_drop(from);
    const int code = cur_board[from];
    // 1. Discovered checks, and moves that may open an own slider's line.
    if (!drop) {
        if (tag) return true;
        int last = 0;
        for (int i = 0; i < full().count(from, a); ++i) {
            const int s = full().attacker(from, a, i);
            if (s == last) continue;
            last = s;
            const int sc = cur_board[s];
            const int k = sc & 15;
            const int st = std::abs(step_between(s, from));
            const bool diag = st == 9 || st == 11;
            if (k == kind_lance || k == kind_bishop || k == kind_rook) return true;
            // A horse slides only diagonally and a dragon only along files and ranks; their
            // single-step attacks have no line to open.
            if (k == kind_horse && diag) return true;
            if (k == kind_dragon && !diag && (st == 1 || st == 10)) return true;
        }
    } else if ((code & 7) == kind_pawn) {
        // A dropped pawn is not allowed to give mate.
        return false;
    }
    // 2. Capture risk at the target.
    const int nd = full().count(t, d);
    if (nd > 0) {
        bool king_attacks = false;
        for (int i = 0; i < nd; ++i) {
            const int s = full().attacker(t, d, i);
            if (is_king(cur_board[s])) {
                king_attacks = true;
                continue;
            }
            const pin_entry* pin = pin_list[d].find(s);
            // An unpinned defender can simply take the checker, and a pin held by the moving piece
            // itself ends when that piece leaves its square.
            if (!pin || pin->pinner == from) return false;
            // A pinned piece may still capture along the line of its pin.
            if (std::abs(step_between(s, t)) == pin->step) return false;
        }
        if (!king_attacks) return true;
        const int na = full().count(t, a);
        // The king can take an unsupported checker. A moving piece is itself counted among the
        // attackers of its target, so it needs a second one, while a drop needs just one.
        if (drop ? na < 1 : na < 2) return false;
    }
    // 3. A drop cannot take enough flight squares from a king with six of them.
    if (drop && g >= 6) return false;
    // 4. By the moving kind.
    const int kind = drop ? (code & 7) : (code & 15);
    const bool promoting = promotes(to);
    const auto flag = [](int i) { return king_escape_flags[i] != 0; };
    if (kind == kind_horse || (kind == kind_bishop && promoting)) return g <= 6;
    if (kind == kind_bishop) return !(g > 2 || flag(0) || flag(2) || flag(4) || flag(6));
    if (kind == kind_dragon) return true;
    if (kind == kind_rook) return promoting || g <= 3;
    if (promoting && kind >= kind_pawn && kind <= kind_silver) {
        if (g > 4 || (flag(2) && flag(6))) return false;
        int i = 7;
        const int st = t - K;
        for (int j = 0; j < 7; ++j)
            if (flag_step(j) == st) {
                i = j;
                break;
            }
        // Indexes 5 to 7 are the squares in front of the king, and 7 also covers a target not next
        // to it. A piece moving like a gold cannot guard the squares behind the king from there:
        // with a gote king on 52 and a target on 53, i is 6, and a free 41, 51 or 61 rejects the
        // check.
        if (i >= 5) return !(flag(1) || flag(2) || flag(3));
        return !(flag(6) && (i == 0 || i == 4));
    }
    // Neither piece guards a square around the king when it gives check, so each flight square
    // would stay open.
    if (kind == kind_pawn || kind == kind_knight) return g == 0;
    if (kind == kind_lance) {
        if (g > 1) return false;
        // A lance covers only its file, so the one flight square allowed is straight behind or in
        // front of the king.
        for (int i = 0; i < 8; ++i)
            if (i != 2 && i != 6 && flag(i)) return false;
        return true;
    }
    return true;
}

namespace {

// The test of is_back_and_forth_check with the two previous moves already read: they depend
// only on the ply, so a generation reads them once for all its checks.
bool back_and_forth(const past_move& A, const past_move& D, int from, int to) {
    if (!A.valid || !D.valid) return false;
    const bool drop = is_drop(from);
    const int t = target_of(to);
    const int a_to = target_of(A.to);
    const int d_to = target_of(D.to);
    if (A.drop) {
        // A king that took a piece dropped in the corner, chased back by a horse or dragon.
        if (!drop && !D.drop && is_king(D.piece) && d_to == A.to && (A.to == 11 || A.to == 91)) {
            const int target = A.to == 11 ? 22 : 82;
            const int k = cur_board[from] & 15;
            const bool fits = (k == kind_horse || k == kind_dragon) ||
                              ((k == kind_bishop || k == kind_rook) && promotes(to));
            // The count of one is the king in the corner, so no other defender guards the square
            // diagonally next to it.
            if (t == target && fits && full().count(target, oute_state.defender_index) == 1)
                return true;
        }
        if (drop) {
            // The taker left D.from to capture the last drop; a new drop there repeats the
            // exchange if the taker can go straight back.
            if (!D.drop && d_to == A.to && t == D.from && piece_attacks(d_to, D.from)) return true;
        } else if (!D.drop && is_king(D.piece) && !promotes(D.to) && !D.captured && from == A.to &&
                   t == D.from && !promotes(to)) {
            return true;
        }
        return false;
    }
    if (!drop) {
        if (promotes(A.to) || A.captured || D.drop || !is_king(D.piece) || D.captured) return false;
        // The same piece returns unpromoted to the square it came from.
        if (from != a_to || t != A.from || promotes(to)) return false;
        if (cur_ply <= 2) return true;
        const past_move m3 = move_back(3);
        return m3.valid && owner_of(m3.piece) != owner_of(A.piece);
    }
    if (D.drop || d_to != a_to || A.captured || t != A.from) return false;
    const int ak = A.piece & 15;
    if (ak == kind_horse || ak == kind_dragon) return false;
    const int dropped = cur_board[from] & 7;
    // A promoted small piece moved like a gold, so a gold drop replaces it; other kinds are
    // compared by their base kind.
    const int moved = (ak >= kind_tokin && ak <= kind_promoted_silver) ? kind_gold : (ak & 7);
    if (dropped == moved) return true;
    // One rank from the far edge a lance reaches a single square, exactly as a pawn does, so it
    // counts as the same piece.
    if (ak == kind_pawn && dropped == kind_lance)
        return owner_of(cur_board[from]) ? t % 10 == 2 : t % 10 == 8;
    return false;
}

}  // namespace

bool is_back_and_forth_check(int from, int to) {
    return back_and_forth(move_back(2), move_back(1), from, to);
}

// Matches the last four plies to a drop, a drop in reply, the capture of that reply by the first
// dropped piece, and a retake by a board piece. The new drop repeats the pattern when it aims at
// the square the retaker left. With fewer than four plies since the root the entries read would
// not all belong to this solve.
bool is_retaken_drop_repeat(int from, int to) {
    if (!is_drop(from) || cur_ply - tsume_root_ply < 4) return false;
    const tsume_line_entry& e4 = tsume_line[cur_ply - 4];
    const tsume_line_entry& e3 = tsume_line[cur_ply - 3];
    const tsume_line_entry& e2 = tsume_line[cur_ply - 2];
    const tsume_line_entry& e1 = tsume_line[cur_ply - 1];
    if (!is_drop(e4.from) || !is_drop(e3.from)) return false;
    const int k4 = e4.piece & 7, k3 = e3.piece & 7;
    bool kinds = k4 == k3;
    if (engine_thinking)
        kinds = kinds || (k4 == kind_rook && (k3 == kind_lance || k3 == kind_pawn)) ||
                ((k4 == kind_lance || k4 == kind_silver || k4 == kind_gold) && k3 == kind_pawn);
    if (!kinds) return false;
    if (e2.from != e4.to || target_of(e2.to) != e3.to) return false;
    if (target_of(e1.to) != e3.to || is_drop(e1.from)) return false;
    if (!piece_can_reach(e1.piece, e3.to, e1.from)) return false;
    return target_of(to) == e1.from;
}

bool is_hopeless_sacrifice(int side, int from, int to) {
    if (cur_ply - tsume_root_ply < 2) return false;
    const int a = side_index(side), d = 1 - a;
    const int t = target_of(to);
    const int there = cur_board[t];
    if (there && (there & 15) != kind_pawn) return false;
    const bool drop = is_drop(from);
    const int code = cur_board[from];
    if ((code & 15) == kind_pawn) return false;
    if (!full().count(t, d)) return false;
    const int na = full().count(t, a);
    // A moving piece may be the sole attacker of its own target; anything more means the square is
    // supported.
    if (drop ? na > 0 : (na > 1 || (na == 1 && full().first(t, a) != from))) return false;
    int v = value_of(code);
    if (there) v -= value_of(kind_pawn);
    int balance = 0;
    for (int p = tsume_root_ply; p < cur_ply; ++p) {
        const tsume_line_entry& e = tsume_line[p];
        int gain = e.captured ? value_of(e.captured) : 0;
        if (promotes(e.to)) gain += piece_values.promo_gain[e.piece & 15];
        balance += owner_of(e.piece) == side ? gain : -gain;
    }
    // The balance sums captures and promotions since the root from the attacker's side. An
    // attacker two and a half rooks down who offers another rook for nothing reaches -3.5 rooks
    // and fails the limit.
    return balance - v < -3 * value_of(kind_rook);
}

int gen_evasions_keeping_tallies(int side) {
    const int saved = evasion_keep_tallies;
    evasion_keep_tallies = 1;
    const int n = gen_evasions(side);
    evasion_keep_tallies = saved;
    return n;
}

int oute_gen_in_check(int side) {
    gen_evasions_keeping_tallies(side);
    const int K = oute_state.king;
    oute_gen_raw(K, side, 0);
    movlist_t& list = cur_movlist();
    if (check_list.count == 0) {
        list.count = 0;
        return -1;
    }
    for (int i = 0; i < list.count;) {
        bool found = false;
        for (int j = 0; j < check_list.count; ++j)
            if (check_list.entries[j].from == list.entry[i].from &&
                check_list.entries[j].to == list.entry[i].to)
                found = true;
        if (found) {
            list.entry[i].tag = 3;
            ++i;
        } else {
            // The index stays, because removal brings another entry into this slot.
            movlist_remove(i);
        }
    }
    return list.count ? list.count : -1;
}

int oute_gen_ordered(int side, int mode) {
    refresh_cur_pointers();
    const int K = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(K)) {
        // Without the defender's king there is no check; the bonus rules read squares
        // around it.
        cur_movlist().count = 0;
        check_list.count = 0;
        return -1;
    }
    oute_state.king = K;
    oute_state.king_file = K / 10;
    oute_state.king_rank = K % 10;
    oute_state.attacker = side;
    oute_state.defender = opponent_of(side);
    oute_state.attacker_index = side_index(side);
    oute_state.defender_index = 1 - oute_state.attacker_index;
    movlist_t& list = cur_movlist();
    list.count = 0;
    const int own_king = cur_piece_list[king_slot(side)];
    if (is_board_square(own_king) && full().count(own_king, oute_state.defender_index))
        return oute_gen_in_check(side);

    const int saved = normal_play;
    normal_play = 0;
    oute_gen_raw(K, side, mode == oute_full ? 4 : 0);
    // Restored before the loop below, whose bonus and far-drop rules read the caller's value.
    normal_play = saved;
    if (check_list.count == 0) return -1;

    // Must precede the loop, since this call also fills the flags the filters read.
    const int g = count_king_escapes(oute_state.defender);
    if (!bonus_patterns(side, g)) {
        bonus_side_gold(side);
        if (g == 0) bonus_close_in();
    }
    if (mode != oute_mate_in_1) bonus_corner_gold(side);

    const int d = oute_state.defender_index, a = oute_state.attacker_index;
    const past_move two_back = move_back(2);
    const past_move one_back = move_back(1);
    for (int i = 0; i < check_list.count; ++i) {
        const check_entry& e = check_list.entries[i];
        const int from = e.from, to = e.to, tag = e.tag;
        const int t = target_of(to);
        const bool drop = is_drop(from);
        const int dropped = drop ? (cur_board[from] & 7) : 0;
        int p = e.priority;
        const auto add = [&] {
            if (tag)
                movlist_add_tagged(from, to, p, tag);
            else
                movlist_add(from, to, p);
        };
        if (mode == oute_mate_in_1 && !is_promising_check(side, from, to, g, tag)) {
            p = 0;
            add();
            continue;
        }
        if (mode == oute_three && g == 8) {
            p = 0;
            add();
            continue;
        }
        if (g == 1 && is_escape_line_drop(side, from, to)) p += 200;
        // With no flight square and no defender on the target, nothing answers a knight, whose
        // check cannot be blocked. The bonus is withheld when the first supporter is a slider,
        // since the knight would stand on its line.
        if (g == 0 && dropped == kind_knight && !full().count(t, d) &&
            (!full().count(t, a) || !is_slider_kind(cur_board[full().first(t, a)])))
            p += 200;
        if (cur_ply == 0 && !normal_play && dropped == kind_knight) p += 20;
        if ((normal_play || engine_thinking) && is_far_line_drop(from, to)) {
            // Below the root such drops are left out altogether; at the root they go only if the
            // neighbouring square tested next is empty and not attacked by the defender.
            if (cur_ply > tsume_root_ply) continue;
            const int beyond = t - step_between(t, K);
            if (is_board_square(beyond) && !cur_board[beyond] && !full().count(beyond, d)) continue;
        }
        if (back_and_forth(two_back, one_back, from, to) || is_retaken_drop_repeat(from, to)) {
            // Repeating checks stay available, but at the lowest priority.
            p = 0;
            add();
            continue;
        }
        if (engine_thinking && tag == 0 && is_hopeless_sacrifice(side, from, to)) continue;
        // The cap also overrides the large bonuses above: a drop at 30 raised by 200 still enters
        // at 49, and the smaller bonuses below are skipped.
        if (mode == oute_mate_in_1 && drop && p > 49) {
            p = 49;
            add();
            continue;
        }
        if (drop && full().count(t, d) <= full().count(t, a)) p += 10;
        if (g == 0 && drop && (!full().count(t, d) || is_king(cur_board[full().first(t, d)])))
            p += 20;
        // Lowers a silver leaving the square directly beside the king, such as 43 or 63 for a king
        // on 53; the p > 2 test keeps it above the priority 0 of rejected checks.
        if (!drop && (cur_board[from] & 15) == kind_silver && from % 10 == K % 10 &&
            std::abs(from - K) == 10 && p > 2)
            p -= 2;
        add();
    }
    movlist_filter_sort();
    return list.count;
}

}  // namespace quendo
