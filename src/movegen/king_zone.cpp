// Quiet moves against the defence of the enemy king: the pattern step over the squares around
// it, the table's output and the root part.
//
// Offsets are written for sente attacking gote's king, where "in front of the king" is the
// higher rank (toward the attacker); for gote every offset is negated.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/king_zone_attack.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/sacrifice_test.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/zone_squares.h"

namespace quendo {

king_zone_target_t king_zone_target;
king_zone_table_t king_zone_table;
int (*kzone_sacrifice_test)(int side, int from, int to) = test_piece_sacrifice;

namespace {

// The pattern squares in order: in front, the two front diagonals, the two sides, the two back
// diagonals, behind.
constexpr int pattern_offsets[8] = {1, 11, -9, 10, -10, -11, 9, -1};

// Verdicts of the sacrifice test already asked during one call.
struct sacrifice_verdict_cache {
    static constexpr int capacity = 50;
    struct item {
        int from;
        int to;
        int verdict;
    };
    int count = 0;
    item entry[capacity];

    const item* find(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (entry[i].from == from && entry[i].to == to) return &entry[i];
        return nullptr;
    }
    void store(int from, int to, int verdict) {
        if (count < capacity) entry[count++] = {from, to, verdict};
    }
};

int own_count(int square) {
    return attack_map.free.count(square, king_zone_target.attacker_index);
}

int enemy_count(int square) {
    return attack_map.free.count(square, king_zone_target.defender_index);
}

bool empty_at(int square) {
    return is_board_square(square) && cur_board[square] == empty_code;
}

// The kind on a board square or in a hand slot.
int kind_at(int from) {
    return from > 0 && from < board_bytes ? kind_of(cur_board[from]) : 0;
}

bool is_check(int from, int to) {
    return saved_check_moves.contains(from, to);
}

bool next_to(int a, int b) {
    return is_board_square(a) && is_board_square(b) && distance_table[a][b] == 1;
}

// The attack-square generator's list onto the square, sorted when asked, its filled part
// copied out: the sacrifice test and the adders may refill the shared list while it is read.
attack_move_snapshot attack_moves_onto(int square, int side, int mode, bool sorted) {
    gen_attack_moves(square, side, mode);
    if (sorted) sort_attack_moves();
    return {};
}

// The side's checks: kept from the check step when flag is 1, otherwise the moves that attack
// the king square.
void fill_check_list(int side, int king, int flag) {
    if (flag == 1) return;
    const attack_move_snapshot checks = attack_moves_onto(king, side, 0, false);
    saved_check_moves.count = checks.count;
    for (int i = 0; i < checks.count; ++i) {
        saved_check_moves.move[i][0] = checks.entry[i].from;
        saved_check_moves.move[i][1] = checks.entry[i].to;
    }
}

// The king's neighbours that are empty and that the side does not attack.
int free_escapes(int king) {
    int n = 0;
    for (int step : king_scan_steps) {
        const int q = king + step;
        if (empty_at(q) && own_count(q) == 0) ++n;
    }
    return n;
}

int ring_weight(int k, int x, int centre, int escapes) {
    int w;
    if (x == centre) {
        w = own_count(x) < enemy_count(x) ? 30 : 50;
    } else if (k == 0 && cur_board[x] == empty_code && enemy_count(x) == 1) {
        w = king_danger_state.enemy_escape > 0 ? 20 : 10;
    } else {
        w = k <= 2 ? 3 : k <= 4 ? 0 : -5;
    }
    if (own_count(x) != 0) return w - 5;
    return escapes <= 1 ? w + 20 : w;
}

// Drops and board moves the pattern step never proposes.
bool pattern_move_unwanted(int side, int from, int to, int king) {
    const int target = target_of(to);
    if (is_drop_from(from)) {
        const int kind = kind_at(from);
        if ((kind == kind_lance || kind == kind_rook) && faces_enemy_edge_lance(side, target))
            return true;
        if (kind == kind_bishop && corner_pawn_drop_threat(side, target)) return true;
        return corner_square_enemy_flanked(side, target, king) != 0;
    }
    const int piece = cur_board[from];
    const int kind = kind_of(piece);
    if (promotes(to) || (kind != kind_pawn && kind != kind_bishop && kind != kind_rook))
        return false;
    return promotion_status_nodrop(from, to, piece) != 0;
}

// The side's drop onto a square it holds through its own pawn, in the enemy camp.
bool pawn_backed_camp_drop(int side, int from, int target) {
    if (!is_drop_from(from)) return false;
    const int own = own_count(target);
    if (own == 0 || own < enemy_count(target)) return false;
    const int first = attack_map.free.first(target, king_zone_target.attacker_index);
    if (!is_board_square(first) || cur_board[first] != make_piece(side, kind_pawn)) return false;
    const int rank = rank_of(target);
    return side == sente ? rank <= 3 : rank >= 7;
}

// Adds the score to the table's entry for the move, appending it when new; true when the
// table is full afterwards.
bool table_add(int from, int to, int score) {
    king_zone_table_t& t = king_zone_table;
    for (int i = 0; i < t.count; ++i) {
        if (t.entry[i].from == from && t.entry[i].to == to) {
            t.entry[i].score += score;
            return t.count >= king_zone_table_t::capacity;
        }
    }
    if (t.count < king_zone_table_t::capacity) t.entry[t.count++] = {from, to, score};
    return t.count >= king_zone_table_t::capacity;
}

// The pattern step: scores the moves that attack each square around the centre into the table.
void pattern_step(int side, int minimum, int king, int centre, int escapes) {
    const int dir = side == sente ? 1 : -1;
    const bool near_root = cur_ply <= 1;
    const bool threat_counts = game_stage <= 1 || cur_ply > 1;
    sacrifice_verdict_cache verdicts;
    king_zone_table.count = 0;

    for (int k = 0; k < 8; ++k) {
        int x = centre + dir * pattern_offsets[k];
        if (x == king) x = centre;
        if (!is_board_square(x)) continue;
        if (cur_board[x] == make_piece(opponent_of(side), kind_pawn) &&
            own_count(x) + 1 < enemy_count(x))
            continue;
        const int w = ring_weight(k, x, centre, escapes);

        const attack_move_snapshot moves = attack_moves_onto(x, side, 0, true);
        for (int i = 0; i < moves.count; ++i) {
            const int from = moves.entry[i].from;
            const int to = moves.entry[i].to;
            const int target = target_of(to);
            if (is_check(from, to) || pattern_move_unwanted(side, from, to, king)) continue;
            int s = moves.entry[i].score;
            const bool held = own_count(target) >= enemy_count(target);
            if (escapes == 0 && is_drop_from(from) && held && next_to(target, king)) {
                s = 100;
            } else {
                if (s < minimum) {
                    if (pawn_backed_camp_drop(side, from, target)) {
                        s = 50;
                    } else {
                        if (!near_root) continue;
                        int verdict;
                        if (const auto* known = verdicts.find(from, to)) {
                            verdict = known->verdict;
                        } else {
                            verdict = kzone_sacrifice_test(side, from, to) != 0 ? 1 : 0;
                            verdicts.store(from, to, verdict);
                        }
                        if (verdict == 0) continue;
                        s = 50;
                    }
                }
                if (threat_counts) s -= threat_value(from, to);
                if (s < minimum) continue;
            }
            if (kzone_drop_line_limit(from, to, x) == 1) continue;
            if (minimum != 0) s -= 38;
            if (is_drop_from(from)) {
                const bool gold_behind = kind_at(from) == kind_gold &&
                                         (side == sente ? rank_of(target) <= rank_of(king) - 2
                                                        : rank_of(target) >= rank_of(king) + 2);
                if (!gold_behind) s += 5;
            }
            if (table_add(from, to, std::max(s, 0) + w)) return;
        }
    }
}

// The table in score order, highest first, onto the candidate list.
void table_output() {
    king_zone_table_t& t = king_zone_table;
    for (int i = 0; i < t.count; ++i)
        for (int j = i + 1; j < t.count; ++j)
            if (t.entry[j].score > t.entry[i].score) std::swap(t.entry[i], t.entry[j]);
    const int cap = cur_ply <= 2 ? 9 : 5;
    for (int i = 0; i < t.count && i < cap; ++i)
        movlist_add_replace(t.entry[i].from, t.entry[i].to, std::max(t.entry[i].score, 0));
}

bool is_orthogonal(int d) {
    return d == 1 || d == -1 || d == 10 || d == -10;
}

bool attacker_listed(int square, int index, int from) {
    const int n = attack_map.free.count(square, index);
    for (int i = 0; i < n; ++i)
        if (attack_map.free.attacker(square, index, i) == from) return true;
    return false;
}

// Sliders aimed through a defender next to the king: a rook or bishop put on the empty squares
// beyond it pins it; a rook opening its line onto it comes next.
void pin_king_lines(int side, int king) {
    const int own = king_zone_target.attacker_index;
    const int enemy = king_zone_target.defender_index;
    const int dir = side == sente ? 1 : -1;
    for (int step : king_scan_steps) {
        const int d = dir * step;
        if (!empty_at(king + d)) continue;
        int y = king + 2 * d;
        while (empty_at(y)) y += d;
        if (!is_board_square(y) || !is_side_piece(cur_board[y], opponent_of(side))) continue;
        const int base = 30 + base_value[kind_of(cur_board[y])];
        const bool orthogonal = is_orthogonal(d);
        const int slider = orthogonal ? kind_rook : kind_bishop;
        const int promoted = orthogonal ? kind_dragon : kind_horse;
        for (int q = y + d; empty_at(q); q += d) {
            int l = base;
            bool drop_ok = true;
            if (enemy_count(q) != 0) {
                const int first = attack_map.free.first(q, enemy);
                const int fk = is_board_square(first) ? kind_of(cur_board[first]) : 0;
                if (own_count(q) == 0 || fk == kind_pawn || fk == kind_lance || fk == kind_knight)
                    continue;
                l = base / 2;
                const int beyond = q + d;
                drop_ok = cur_board[beyond] != empty_code ||
                          (is_board_square(beyond) && enemy_count(beyond) != 0);
            }
            if (drop_ok && hand_count(own, slider) != 0)
                movlist_add_replace(hand_slot(own, slider), q, l);
            const int n = own_count(q);
            for (int i = 0; i < n; ++i) {
                const int a = attack_map.free.attacker(q, own, i);
                if (!is_board_square(a)) continue;
                const int kind = kind_of(cur_board[a]);
                if ((kind == slider || kind == promoted) && !attacker_listed(y, own, a))
                    movlist_add_promo(a, q, l);
            }
        }
        if (!orthogonal) continue;
        const attack_move_snapshot openings = attack_moves_onto(y, side, 5, false);
        const int priority = enemy_count(y) != 0 ? base / 2 : base;
        for (int i = 0; i < openings.count; ++i) {
            const attack_move_entry& e = openings.entry[i];
            if (!is_check(e.from, e.to)) movlist_add_replace(e.from, e.to, priority);
        }
    }
}

// Moves that defend the side's attackers of a gold or silver guarding the king. False when the
// ninth such move at minimum 50 ends the generator.
bool support_guard_attackers(int side, int minimum, int king) {
    const int own = king_zone_target.attacker_index;
    const int dir = side == sente ? 1 : -1;
    int taken = 0;
    for (int step : king_scan_steps) {
        const int g = king + dir * step;
        if (!is_board_square(g) || !is_side_piece(cur_board[g], opponent_of(side))) continue;
        const int kind = kind_of(cur_board[g]);
        if ((kind != kind_gold && kind != kind_silver) || own_count(g) == 0) continue;
        const int n = own_count(g);
        for (int i = 0; i < n; ++i) {
            const int z = attack_map.free.attacker(g, own, i);
            if (!is_board_square(z) || distance_table[z][king] != 2) continue;
            const attack_move_snapshot support = attack_moves_onto(z, side, 0, false);
            for (int j = 0; j < support.count; ++j) {
                const attack_move_entry& e = support.entry[j];
                if (is_check(e.from, e.to)) continue;
                const int t = e.score - threat_value(e.from, e.to);
                if (t < minimum - 5) continue;
                if (++taken == 9 && minimum == 50) return false;
                movlist_add_replace(e.from, e.to, std::max(t - 40, 0) + 5);
            }
        }
    }
    return true;
}

}  // namespace

void gen_king_zone_attack(int side, int minimum, int flag) {
    king_zone_target.attacker_index = static_cast<std::uint8_t>(side_index(side));
    king_zone_target.defender_index = static_cast<std::uint8_t>(1 - side_index(side));
    const int king = cur_piece_list[opponent_king_slot(side)];
    king_zone_target.defended_king_sq = static_cast<std::uint8_t>(king);
    // Both callers work on positions with the attacked king on the board; without it there is
    // no zone to attack.
    if (!is_board_square(king)) return;

    kzone_file_attack(side, king);
    kzone_stack_lines(side, king);
    fill_check_list(side, king, flag);
    const int escapes = free_escapes(king);
    const int centre = king_area_centre(king);
    pattern_step(side, minimum, king, centre, escapes);
    table_output();

    if (cur_ply <= 1) {
        kzone_knight_approach(side);
        kzone_clear_knight_squares(side);
        kzone_back_rank_attack(side);
    }
    if (cur_ply <= 2) kzone_cut_slider_guard(side, centre);
    if (cur_ply != 0) return;
    pin_king_lines(side, king);
    if (!support_guard_attackers(side, minimum, king)) return;
    kzone_capture_guards(side);
}

int kzone_drop_line_limit(int from, int to, int pattern_square) {
    if (!is_drop_from(from)) return 0;
    const int kind = kind_at(from);
    if (kind != kind_bishop && kind != kind_rook) return 0;
    const int target = target_of(to);
    const int line = step_between(target, pattern_square);
    int same_line = 0;
    const king_zone_table_t& t = king_zone_table;
    for (int i = 0; i < t.count; ++i) {
        const king_zone_entry& e = t.entry[i];
        if (!is_drop_from(e.from) || kind_at(e.from) != kind) continue;
        if (e.to == to) return 0;
        if (step_between(target_of(e.to), pattern_square) == line) ++same_line;
    }
    return same_line > (cur_ply == 0 ? 4 : 2) ? 1 : 0;
}

}  // namespace quendo
