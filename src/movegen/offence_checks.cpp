// Check candidates: the checks worth searching at a node. The mate solver's check generator
// lists every check; all of them are kept for the king-zone attack, and only those that pass
// the support, exchange and castle-shape tests enter the candidate list.
//
// The shape rules name squares as sente sees them attacking gote's king. Gote reads them with
// every rank r replaced by 10 - r and the file kept: the castles they describe are built on
// the same files by both sides, so the rank reflection (not the half turn) is the right image.
#include "movegen/offence_checks.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "tsume/check_gen.h"

namespace quendo {

saved_check_moves_t saved_check_moves;
int check_moves_saved = 0;

namespace {

bool is_major(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}

// Gold, silver and the pieces that move like them, the king included: everything from silver
// up except bishops and rooks.
bool is_gold_like(int kind) {
    return kind == kind_silver || kind == kind_gold || kind == kind_king ||
           (kind >= kind_tokin && kind <= kind_promoted_silver);
}

int piece_kind_at(int square) {
    return is_board_square(square) ? kind_of(cur_board[square]) : 0;
}

// The code of the moving piece: on its board square or in its hand slot.
int mover_code(int from) {
    return from > 0 && from < board_bytes ? cur_board[from] : 0;
}

int distance(int a, int b) {
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

// The attacking side and its view of the board.
struct side_view {
    int side;
    int enemy;
    int own_index;
    int enemy_index;
    int king;     // the enemy king's square; not a board square when it is off the board
    int forward;  // the step towards the enemy camp

    explicit side_view(int s)
        : side(s),
          enemy(opponent_of(s)),
          own_index(side_index(s)),
          enemy_index(side_index(opponent_of(s))),
          king(cur_piece_list[king_slot(opponent_of(s))]),
          forward(s == sente ? -1 : 1) {}

    bool has_king() const { return is_board_square(king); }
    // The square a sente-side name stands for; its own inverse. Used on board squares only.
    int sq(int named) const {
        return side == sente ? named : file_of(named) * 10 + 10 - rank_of(named);
    }
    // The rank as sente would count it: 1 is the enemy's back rank.
    int rank(int square) const { return side == sente ? rank_of(square) : 10 - rank_of(square); }
    int own(int square) const { return attack_map.free.count(square, own_index); }
    int opp(int square) const { return attack_map.free.count(square, enemy_index); }
    bool enemy_at(int square, int kind) const {
        return is_board_square(square) && is_side_piece(cur_board[square], enemy) &&
               kind_of(cur_board[square]) == kind;
    }
    bool own_at(int square, int kind) const {
        return is_board_square(square) && is_side_piece(cur_board[square], side) &&
               kind_of(cur_board[square]) == kind;
    }
    // An enemy piece of the kind on the named square.
    bool enemy_named(int named, int kind) const { return enemy_at(sq(named), kind); }
    int held(int kind) const { return hand_count(own_index, kind); }
    int non_pawn_in_hand() const { return hand_total(own_index) - held(kind_pawn); }
};

// ---- One check under test ------------------------------------------------------------------

struct check_case {
    int from;
    int to;
    int target;  // F
    int code;    // the checking piece's code
    int kind;    // U
    int own;     // A
    int opp;     // D
    int score;   // V
    int pressure;
    bool drop;
};

check_case make_case(const side_view& v, const check_entry& e) {
    check_case c{};
    c.from = e.from;
    c.to = e.to;
    c.target = target_of(e.to);
    c.code = mover_code(e.from);
    c.kind = kind_of(c.code);
    c.own = v.own(c.target);
    c.opp = v.opp(c.target);
    c.score = e.priority;
    c.pressure = king_danger_state.enemy_pressure;
    c.drop = !is_board_square(e.from);
    return c;
}

// A defender is busy on F when taking there would give up at least the checking piece's value
// (half of it at the root): its threat value is what leaving its square costs the enemy.
bool all_defenders_busy(const side_view& v, const check_case& c) {
    int value = capture_value[c.kind];
    if (cur_ply == 0 || search_depth == 0) value /= 2;
    const int n = v.opp(c.target);
    for (int i = 0; i < n; ++i) {
        const int d = attack_map.free.attacker(c.target, v.enemy_index, i);
        if (c.own != 0 && d == v.king) continue;
        const int t = threat_value(d, c.target);
        if (t == 0 || t + 5 < value) return false;
    }
    return true;
}

enum class step {
    skip,
    sound,  // added with priority 50
    pattern_gate,
    castle,
    hand_gold,
    corner_silver,
    gold_shape,
    exchange,
    score,
};

bool hand_condition(const side_view& v) {
    return v.held(kind_gold) != 0 || v.held(kind_rook) != 0 ||
           v.held(kind_silver) + v.held(kind_bishop) >= 2;
}

// An enemy gold on g that the side leaves alone holds the back-rank check on F; p is the
// square beside the gold whose enemy piece keeps the castle shut.
step early_gold_rule(const side_view& v, const check_case& c, int g, int p) {
    if (!v.enemy_named(g, kind_gold) || v.own(v.sq(g)) != 0) return step::pattern_gate;
    if (!hand_condition(v)) return step::skip;
    if (c.pressure != 0) return step::hand_gold;
    const int q = v.sq(p);
    if (is_side_piece(cur_board[q], v.enemy) && v.own(q) == 0) return step::skip;
    return step::castle;
}

// Drops with nothing of the side's on F while the enemy king is under little pressure.
step early_castle_rules(const side_view& v, const check_case& c) {
    const int k = v.sq(v.king);
    const int f = v.sq(c.target);
    if (k == 22 && f == 33) return v.enemy_named(43, kind_gold) ? step::skip : step::pattern_gate;
    if (k == 22 && f == 31) return early_gold_rule(v, c, 32, 42);
    if (k == 82 && f == 73) return v.enemy_named(63, kind_gold) ? step::skip : step::pattern_gate;
    if (k == 82 && f == 71) return early_gold_rule(v, c, 72, 62);
    return step::pattern_gate;
}

bool uncovered(const side_view& v, std::initializer_list<int> named) {
    for (int s : named)
        if (v.own(v.sq(s)) != 0) return false;
    return true;
}

step side_gold_rule(const side_view& v, const check_case& c, int g, int g2) {
    if (c.opp < 2) return step::exchange;
    if (v.enemy_named(g, kind_gold) && v.held(kind_rook) != 0) return step::exchange;
    if (v.enemy_named(g2, kind_gold) && v.own(v.sq(g2)) != 0) return step::exchange;
    return step::skip;
}

// The castle rules for a drop when the enemy king is not under pressure.
step castle_rules(const side_view& v, const check_case& c) {
    if (edge_knight_check_refuted(v.side, c.from, c.to) ||
        edge_side_check_refuted(v.side, c.from, c.to))
        return step::skip;
    const int k = v.sq(v.king);
    const int f = v.sq(c.target);
    if (k == 22) {
        if (f == 12 || f == 13)
            return v.enemy_named(11, kind_lance) ? step::skip : step::gold_shape;
        if (f == 23) return c.opp >= 2 && uncovered(v, {24, 34, 14}) ? step::skip : step::exchange;
        if (f == 33)
            return c.opp >= 3 && uncovered(v, {24, 34, 14, 43, 42}) ? step::skip : step::exchange;
        if (f == 31) return side_gold_rule(v, c, 32, 41);
    }
    if (k == 82) {
        if (f == 92 || f == 93)
            return v.enemy_named(91, kind_lance) ? step::skip : step::gold_shape;
        if (f == 83) return c.opp >= 2 && uncovered(v, {84, 74, 94}) ? step::skip : step::exchange;
        if (f == 73)
            return c.opp >= 3 && uncovered(v, {84, 74, 94, 63, 62}) ? step::skip : step::exchange;
        if (f == 71) return side_gold_rule(v, c, 72, 61);
    }
    if ((k == 11 && (f == 22 || f == 33)) || (k == 91 && (f == 82 || f == 73)))
        return c.opp >= 2 ? step::skip : step::corner_silver;
    return step::corner_silver;
}

step hand_gold_rule(const side_view& v, const check_case& c) {
    if (c.kind == kind_gold && v.non_pawn_in_hand() <= 1) {
        const int k = v.sq(v.king);
        const int f = v.sq(c.target);
        if (f == 12 && k == 22 && v.enemy_named(11, kind_lance)) return step::skip;
        if (f == 92 && k == 82 && v.enemy_named(91, kind_lance)) return step::skip;
    }
    return step::corner_silver;
}

step corner_silver_rule(const side_view& v, const check_case& c) {
    const int k = v.sq(v.king);
    const int f = v.sq(c.target);
    if (f == 22 && k == 11 && v.enemy_named(13, kind_silver)) return step::skip;
    if (f == 82 && k == 91 && v.enemy_named(93, kind_silver)) return step::skip;
    return step::gold_shape;
}

step exchange_rule(const side_view& v, const check_case& c) {
    if (c.own >= c.opp) return step::score;
    if (all_defenders_busy(v, c)) return step::sound;
    if (c.own == 0 && c.kind > kind_pawn &&
        drop_check_lacks_support(v.side, c.kind, c.target, c.pressure))
        return step::skip;
    return step::score;
}

step board_move_rules(const side_view& v, const check_case& c) {
    const bool empty = cur_board[c.target] == empty_code;
    bool support_test = false;
    if (search_depth < 4) {
        support_test = c.own == 1;
    } else if (c.own == 1 && c.opp != 0) {
        if (empty && !(search_depth == 4 && c.kind == kind_pawn)) return step::skip;
        support_test = true;
    }
    if (!support_test) return step::score;
    const bool soft_target = empty || (v.enemy_at(c.target, kind_pawn));
    if (c.opp != 0 && soft_target && c.kind != kind_pawn &&
        check_lacks_support(v.side, c.from, c.to) != 0)
        return step::skip;
    return step::score;
}

step drop_rules(const side_view& v, const check_case& c) {
    if (c.kind == kind_rook && c.own == 0 && c.opp != 0 &&
        kind_of(cur_board[attack_map.free.first(c.target, v.enemy_index)]) == kind_lance)
        return step::skip;
    if (corner_gold_check_refuted(v.side, c.from, c.to) ||
        edge_front_check_refuted(v.side, c.from, c.to, c.pressure) ||
        corner_square_enemy_flanked(v.side, c.target, v.king) ||
        (c.pressure == 0 && slider_check_met_by_pawn(v.side, c.from, c.to)))
        return step::skip;
    if (c.kind == kind_lance) {
        const int behind = c.target - v.forward;
        if (is_board_square(behind) && cur_board[behind] == empty_code && v.opp(behind) == 0)
            return step::skip;
        if (v.rank(c.target) == 2 && v.held(kind_pawn) != 0 && !has_pawn_in_file(c.target, v.side))
            return step::skip;
        return step::exchange;
    }
    if (c.own != 0) return step::gold_shape;
    if (c.pressure > 1) return step::pattern_gate;
    return early_castle_rules(v, c);
}

// Where a check ends up: skipped, added with 50, or handed to the score step.
step judge_check(const side_view& v, const check_case& c) {
    if (is_back_rank_check_sound(v.side, v.king, c.from, c.to) ||
        is_head_check_sound(v.side, v.king, c.from, c.to))
        return step::sound;
    if (corner_king_check_refuted(v.side, c.from, c.to, v.king)) return step::skip;
    step s = c.drop ? drop_rules(v, c) : board_move_rules(v, c);
    for (;;) {
        switch (s) {
            case step::pattern_gate:
                s = c.pressure != 0 ? step::hand_gold : step::castle;
                break;
            case step::castle:
                s = castle_rules(v, c);
                break;
            case step::hand_gold:
                s = hand_gold_rule(v, c);
                break;
            case step::corner_silver:
                s = corner_silver_rule(v, c);
                break;
            case step::gold_shape:
                s = edge_king_gold_attack_square(v.side, c.target, c.code) ? step::skip
                                                                           : step::exchange;
                break;
            case step::exchange:
                s = exchange_rule(v, c);
                break;
            default:
                return s;
        }
    }
}

// A gold dropped beside the king, defended by the king alone, that also hits an unpromoted
// rook diagonally in front of it is worth the rook besides the check.
int score_with_rook_fork(const side_view& v, const check_case& c) {
    int score = c.score;
    if (!c.drop || c.own == 0 || c.opp != 1 || c.kind != kind_gold ||
        attack_map.free.first(c.target, v.enemy_index) != v.king)
        return score;
    const int left = v.side == sente ? -11 : 11;
    const int right = v.side == sente ? 9 : -9;
    for (int step : {left, right})
        if (v.enemy_at(c.target + step, kind_rook)) {
            score += capture_value[kind_rook] - capture_value[kind_gold];
            break;
        }
    return score;
}

void add_check(int from, int to, int priority, int tag) {
    movlist_add_tagged(from, to, std::min(priority, 254), tag);
}

// Lists the side's checks into the saved list (count 0 when there are none, or no enemy king)
// and marks them as this node's; returns a copy of the solver's list, which other callers
// refill.
check_list_t list_and_save_checks(const side_view& v) {
    oute_gen_raw(v.king, v.side, 0);
    const int n = std::min(check_list.count, 255);
    saved_check_moves.count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) {
        saved_check_moves.move[i][0] = check_list.entries[i].from;
        saved_check_moves.move[i][1] = check_list.entries[i].to;
    }
    check_moves_saved = 1;
    return check_list;
}

}  // namespace

void gen_check_candidates(int side, int minimum) {
    const side_view v(side);
    const check_list_t checks = list_and_save_checks(v);
    if (!v.has_king()) return;
    for (int i = 0; i < checks.count; ++i) {
        const check_case c = make_case(v, checks.entries[i]);
        const step verdict = judge_check(v, c);
        if (verdict == step::sound) {
            add_check(c.from, c.to, 50, tag_check);
        } else if (verdict == step::score) {
            const int score = score_with_rook_fork(v, c);
            if (score < minimum) continue;
            add_check(c.from, c.to, score, score > 32 ? tag_check : tag_weak_check);
        }
    }
}

void gen_checks_depth_one(int side) {
    const side_view v(side);
    if (game_stage < 2 || v.held(kind_knight) == 0) return;
    const check_list_t checks = list_and_save_checks(v);
    if (!v.has_king()) return;
    for (int i = 0; i < checks.count; ++i) {
        const check_case c = make_case(v, checks.entries[i]);
        const bool busy_drop = c.drop && c.own < c.opp && all_defenders_busy(v, c);
        const bool king_alone =
            c.opp == 1 && attack_map.free.first(c.target, v.enemy_index) == v.king;
        if (busy_drop || c.opp == 0 || king_alone || c.score > 49)
            add_check(c.from, c.to, c.score, tag_check);
    }
}

int is_back_rank_check_sound(int side, int king_square, int from, int to) {
    const side_view v(side);
    if (!is_board_square(king_square) || v.held(kind_gold) == 0) return 0;
    const int kind = mover_code(from) & 7;
    if (kind != kind_silver && kind != kind_bishop && kind != kind_rook) return 0;
    const int f = target_of(to);
    if (!is_board_square(f) || v.opp(f) > 1 || v.rank(f) != 1) return 0;
    if (kind != kind_rook && v.rank(king_square) != 2) return 0;
    const int b = f - v.forward;
    if (cur_board[b] != empty_code || v.own(b) == 0) return 0;
    const int defenders = v.opp(b);
    if (defenders < 2) return 1;
    return defenders == 2 &&
           (attack_map.free.first(b, v.enemy_index) == f || v.own(b) >= defenders);
}

int is_head_check_sound(int side, int king_square, int from, int to) {
    (void)from;
    const side_view v(side);
    if (search_depth >= 3 || (v.held(kind_gold) == 0 && v.held(kind_silver) == 0)) return 0;
    if (!is_board_square(king_square) || v.rank(king_square) != 2) return 0;
    const int head = king_square - v.forward;
    const int beyond = head - v.forward;
    return target_of(to) == head && v.opp(head) <= 1 && v.opp(beyond) <= 1 && v.own(beyond) != 0;
}

int check_lacks_support(int side, int from, int to) {
    (void)to;
    const side_view v(side);
    const int n = v.non_pawn_in_hand();
    const int z = count_king_zone_attackers(side, 2);
    const int m = count_active_majors(side);
    const bool b = is_major(kind_of(mover_code(from)));
    switch (n) {
        case 0:
            return (m <= 2 && z == 0) || (z == 1 && (m == 0 || (m == 1 && b)));
        case 1:
            if (z >= 2) return 0;
            return m == 0 || (m == 1 && b && z == 0) ||
                   (m == 1 && v.held(kind_rook) + v.held(kind_bishop) == 1);
        case 2:
            return z == 0 && m <= 1 && b;
        default:
            return 0;
    }
}

int count_king_zone_attackers(int side, int limit) {
    const side_view v(side);
    if (!v.has_king() || limit <= 0) return 0;
    const int kf = file_of(v.king);
    const int kr = rank_of(v.king);
    const int king_rank = v.rank(v.king);
    int count = 0;
    for (int f = std::max(1, kf - 2); f <= std::min(9, kf + 2); ++f)
        for (int r = std::max(1, kr - 2); r <= std::min(9, kr + 2); ++r) {
            const int s = f * 10 + r;
            if (!is_side_piece(cur_board[s], side)) continue;
            const int kind = kind_of(cur_board[s]);
            bool counts = is_gold_like(kind);
            if ((kind == kind_pawn || kind == kind_lance || kind == kind_knight) &&
                v.rank(s) <= king_rank)
                counts = kind != kind_pawn || !v.enemy_at(s + 2 * v.forward, kind_pawn);
            if (counts && ++count >= limit) return count;
        }
    // The squares behind the king, from the far rank in: those the side holds in strength.
    for (int d = 2; d >= 1; --d) {
        if (king_rank + d > 9) continue;
        for (int f = std::max(1, kf - 2); f <= std::min(9, kf + 2); ++f) {
            const int q = v.sq(f * 10 + king_rank + d);
            const int c = v.own(q);
            const int r = attack_map.free.first(q, v.own_index);
            const int r_kind = c != 0 ? piece_kind_at(r) : 0;
            if (c >= 2 && !(r_kind == kind_pawn && v.enemy_at(q + v.forward, kind_pawn)) &&
                ++count >= limit)
                return count;
            if (c >= 1 && r_kind != kind_pawn && !is_major(r_kind) &&
                !(c == 1 && distance(r, v.king) <= 2) && ++count >= limit)
                return count;
        }
    }
    return count;
}

int count_active_majors(int side) {
    const side_view v(side);
    int count = v.held(kind_bishop) + v.held(kind_rook);
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side) ||
            !is_major(kind_of(cur_board[s])))
            continue;
        bool shut_in = false;
        if (v.rank(s) >= 7)
            for (int t = s + v.forward; v.rank(t) >= 4; t += v.forward)
                if (cur_board[t] != empty_code) {
                    shut_in = true;
                    break;
                }
        if (!shut_in) ++count;
    }
    return count;
}

int drop_check_lacks_support(int side, int kind, int to, int pressure) {
    (void)to;
    if (count_king_zone_attackers(side, 1) == 1) return 0;
    const side_view v(side);
    const int m = count_active_majors(side);
    const int n = v.non_pawn_in_hand();
    return (m <= 1 && n <= 1) || (n <= 2 && m == 0) ||
           (n <= 1 && pressure == 0 && m <= 2 && is_major(kind));
}

int edge_knight_check_refuted(int side, int from, int to) {
    const side_view v(side);
    if (kind_of(mover_code(from)) != kind_knight) return 0;
    const int f = v.sq(target_of(to));
    for (const int edge : {10, 90}) {
        if (f != edge + 4) continue;
        const int target = target_of(to);
        if (v.opp(target) >= 2 && v.own(target) == 0) return 1;
        const int pawn_square = v.sq(edge + 3);
        if (v.enemy_at(pawn_square, kind_pawn) && !v.own_at(v.sq(edge + 5), kind_pawn) &&
            v.opp(pawn_square) != 1)
            return 1;
    }
    return 0;
}

int corner_gold_check_refuted(int side, int from, int to) {
    const side_view v(side);
    if (kind_of(mover_code(from)) != kind_gold || !v.has_king()) return 0;
    const int f = v.sq(target_of(to));
    const int k = v.sq(v.king);
    if (f == 12 && k == 22 && v.enemy_named(11, kind_lance) && uncovered(v, {12, 31, 32})) return 1;
    if (f == 92 && k == 82 && v.enemy_named(91, kind_lance) && uncovered(v, {92, 71, 72})) return 1;
    return 0;
}

int edge_side_check_refuted(int side, int from, int to) {
    (void)from;
    const side_view v(side);
    if (!v.has_king()) return 0;
    const int target = target_of(to);
    const int f = v.sq(target);
    const int k = v.sq(v.king);
    return ((f == 21 && k == 22) || (f == 81 && k == 82)) && v.own(target) == 0 &&
           v.opp(target) >= 2;
}

int edge_front_check_refuted(int side, int from, int to, int pressure) {
    (void)from;
    const side_view v(side);
    if (pressure > 1 || !v.has_king()) return 0;
    const int target = target_of(to);
    const int f = v.sq(target);
    const int k = v.sq(v.king);
    return ((f == 13 && k == 22) || (f == 93 && k == 82)) && v.own(target) == 0 &&
           v.opp(target) >= 3;
}

int corner_king_check_refuted(int side, int from, int to, int king_square) {
    const side_view v(side);
    if (!is_board_square(king_square)) return 0;
    const int target = target_of(to);
    const int f = v.sq(target);
    const int k = v.sq(king_square);
    int gold = 0;
    if (k == 11 && f == 21) gold = 31;
    if (k == 91 && f == 81) gold = 71;
    if (gold == 0 || !v.enemy_named(gold, kind_gold) || v.own(v.sq(gold)) != 0) return 0;
    return v.own(target) < (is_board_square(from) ? 2 : 1);
}

int slider_check_met_by_pawn(int side, int from, int to) {
    const side_view v(side);
    if (!is_major(kind_of(mover_code(from)))) return 0;
    const int target = target_of(to);
    if (!is_board_square(target) || v.rank(target) <= 3) return 0;
    // With no enemy defender there is no pawn to take: the test fails.
    const int theirs = v.opp(target);
    if (theirs == 0 || !v.enemy_at(attack_map.free.first(target, v.enemy_index), kind_pawn))
        return 0;
    const int ours = v.own(target);
    const bool outnumbered = ours < theirs;
    const bool pawn_backed_pair =
        ours == 2 && v.own_at(attack_map.free.attacker(target, v.own_index, 1), kind_pawn);
    if (!outnumbered && !pawn_backed_pair) return 0;
    return v.own(target + v.forward) == 0;
}

}  // namespace quendo
