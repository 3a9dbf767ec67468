// King-guard rules for the camp, the major pieces and the endgame neighbours: covers of the
// own back ranks against a bishop drop, rook sorties past an attacked square, moves of the
// bishops and rooks and of the pieces they defend, answers to advanced enemy pawns, and the
// small drops and steps that keep the king's neighbours and guards safe.
#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "movegen/king_guard.h"
#include "movegen/king_guard_support.h"
#include "movegen/material_tests.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using namespace guard_support;

int guarded_side() {
    return guard_context.guard_side;
}

bool is_sente_side() {
    return guard_context.guard_side == sente;
}

int plan_index() {
    return castle_plan_index[guard_context.guard_index];
}

int distance_between(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

// The unit step from one square to another on a common rank, file or diagonal; 0 otherwise.
int line_step(int from, int to) {
    const int df = file_of(to) - file_of(from);
    const int dr = rank_of(to) - rank_of(from);
    if (df == 0 && dr == 0) return 0;
    if (df != 0 && dr != 0 && df != dr && df != -dr) return 0;
    return 10 * ((df > 0) - (df < 0)) + (dr > 0) - (dr < 0);
}

bool is_major_kind(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}

// The kind of a move's mover: the piece on the board square, or the kind in the hand slot.
int mover_kind(int from) {
    const int code = cur_board[from];
    if (!is_piece(code)) return 0;
    return is_board_square(from) ? kind_of(code) : unpromoted_kind(code);
}

// The sorted attack-square list of the square, copied: the adders and the threat tests the
// rules call may refill the shared list.
attack_move_list_t sorted_attack_moves(int square) {
    gen_attack_moves(square, guarded_side(), 0);
    sort_attack_moves();
    return attack_move_list;
}

// The drop of the side's piece of the kind, when held, placeable and no pawn-drop mate.
void drop_if_placeable(int kind, int square, int priority) {
    const int index = guard_context.guard_index;
    if (hand_count(index, kind) == 0 || !empty_at(square)) return;
    if (!can_place_piece(kind, square, guarded_side())) return;
    const int from = hand_slot(index, kind);
    if (kind == kind_pawn && is_pawn_drop_mate(from, square)) return;
    movlist_add(from, square, priority);
}

// The move with its promotion bit set when the piece may promote on the way.
int promoting_to(int from, int to) {
    return promotion_status_at(from, to) ? to | promote_flag : to;
}

// An entry of a defended-square list a defender may play onto d: where the enemy attacks d
// the side must hold it, a board move twice, and only a pawn goes where an enemy pawn hits
// first.
bool defended_entry(int from, int to) {
    const int d = target_of(to);
    if (enemy_count(d) == 0) return true;
    if (own_count(d) == 0) return false;
    if (is_board_square(from) && own_count(d) == 1) return false;
    const int a = first_enemy_attacker(d);
    return mover_kind(from) == kind_pawn || !is_board_square(a) || kind_at(a) != kind_pawn;
}

}  // namespace

// Against a bishop in the enemy's hand: the side's unguarded empty back-rank squares get up to
// three covering moves each, leaving out castle-spoiling moves, moves that give something away
// and pieces already on their castle squares.
void guard_camp_against_bishop_drop() {
    if (game_stage > 2 || hand_count(guard_context.guard_enemy_index, kind_bishop) == 0) return;
    const int side = guarded_side();
    const int k = guard_context.guard_king_sq;
    const int first_rank = is_sente_side() ? 7 : 1;
    for (int file = 1; file <= 9; ++file) {
        for (int rank = first_rank; rank < first_rank + 3; ++rank) {
            const int s = make_square(file, rank);
            if (!empty_at(s) || own_count(s) != 0) continue;
            const attack_move_list_t moves = sorted_attack_moves(s);
            int added = 0;
            for (int i = 0; i < moves.count && added < 3; ++i) {
                const int from = moves.entry[i].from, to = moves.entry[i].to;
                if (moves.entry[i].score < 50) continue;
                if (is_opening_formation_move(side, from, to) ||
                    silver_move_unwanted(side, from, to) || gold_move_unwanted(side, from, to) ||
                    rook_move_unwanted(side, from, to))
                    continue;
                if (threat_value(from, to) > 0 || is_on_castle_target(from)) continue;
                const int kind = mover_kind(from);
                if (game_stage == 2 && !is_board_square(from) &&
                    (kind == kind_gold || kind == kind_silver) &&
                    distance_between(target_of(to), k) >= 5)
                    continue;
                movlist_add(from, to, 4);
                ++added;
            }
        }
    }
}

// A rook whose file leads to a square the enemy holds goes past it, onto the quiet squares
// beyond, up to the next piece.
void guard_rook_sortie() {
    const int front = front_step();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = cur_piece_list[slot];
        if (!own_piece_at(r)) continue;
        const int rank = rank_of(r);
        if (is_sente_side() ? rank <= 2 : rank >= 8) continue;
        if (!empty_at(r + front)) continue;
        // Up to the first square the enemy holds; an occupied square first ends the walk.
        int s = r + front;
        while (empty_at(s) && enemy_count(s) == 0) s += front;
        if (!empty_at(s)) continue;
        for (int t = s + front; empty_at(t); t += front) {
            if (enemy_count(t) != 0) continue;
            const int to = promoting_to(r, t);
            if (threat_value(r, to) <= 0) movlist_add(r, to, 3);
        }
    }
}

namespace {

// The bishop-only opening exceptions: the own piece on c keeps its square.
bool bishop_keeps_piece(int bishop, int c) {
    const bool sente_side = is_sente_side();
    const auto sq = [sente_side](int s) { return sente_side ? s : 110 - s; };
    const int kind = kind_at(c);
    const int plan = plan_index();
    const int side = guarded_side();
    const bool lance_corner = c == sq(99) && kind == kind_lance;
    const bool edge_pawn = c == sq(97) && kind == kind_pawn;
    if (game_stage == 1 && (plan == 3 || plan == 4)) return lance_corner && bishop == sq(88);
    if (game_stage != 0) return false;
    if (plan == 6) return lance_corner || edge_pawn;
    if (is_yagura_plan(plan)) {
        if (lance_corner) return true;
        if (!edge_pawn) return false;
        for (int s : {sq(62), sq(73)}) {
            const int code = cur_board[s];
            if (is_piece(code) && owner_of(code) != side && kind_of(code) == kind_silver)
                return true;
        }
        return false;
    }
    if (plan == 13) {
        const int king = sq(88);
        return lance_corner && !(own_piece_at(king) && kind_at(king) == kind_king);
    }
    return false;
}

}  // namespace

// A bishop or rook with a single safe square goes there; one with none or one lets the pieces it
// defends step away, so that it gets room (a piece with two or more safe squares is left alone).
void guard_major_piece_moves() {
    const int side = guarded_side();
    const int front = front_step();
    const bool yagura_opening = game_stage == 0 && is_yagura_plan(plan_index());
    for (int slot = 35; slot <= 38; ++slot) {
        const int m = cur_piece_list[slot];
        if (!own_piece_at(m)) continue;
        const int kind = kind_at(m);
        const bool bishop = slot <= 36;
        sq_list reach;
        piece_control(m, reach);

        // 1. A major piece with one free square goes there; with more it is left alone.
        int free_count = 0, free_square = 0;
        for (int i = 0; i < reach.count; ++i) {
            const int s = reach.square[i];
            if (own_piece_at(s)) continue;
            const int e = enemy_count(s);
            const int a = first_enemy_attacker(s);
            const bool same_kind_once = e == 1 && is_board_square(a) &&
                                        unpromoted_kind(cur_board[a]) == (kind & 7) &&
                                        own_count(s) >= 2;
            if (e == 0 || same_kind_once) {
                ++free_count;
                free_square = s;
            }
        }
        if (free_count >= 2) continue;
        if (free_count == 1) {
            const bool corner = free_square == (is_sente_side() ? 99 : 11);
            if (!(bishop && corner && game_stage == 0 && plan_index() == 13))
                movlist_add(m, promoting_to(m, free_square), 5);
        }

        // 2. The pieces it defends step away, at most three moves, then one per piece.
        int moves = 0;
        for (int i = 0; i < reach.count; ++i) {
            const int c = reach.square[i];
            if (!own_piece_at(c)) continue;
            const int ck = kind_at(c);
            const bool same_file = file_of(c) == file_of(m);
            const bool ahead = same_file && (c - m) * front > 0;
            const bool behind = same_file && (c - m) * front < 0;
            if (ahead && (ck == kind_pawn || ck == kind_lance)) continue;
            if (bishop && bishop_keeps_piece(m, c)) continue;
            // The diagonal of an enemy bishop or horse that hits the piece first.
            int pin_step = 0;
            if (ck == kind_silver || ck == kind_gold || is_major_kind(ck)) {
                const int a = first_enemy_attacker(c);
                const int ak = kind_at(a);
                if (is_board_square(a) && (ak == kind_bishop || ak == kind_horse)) {
                    const int step = line_step(a, c);
                    if (step == 9 || step == -9 || step == 11 || step == -11) pin_step = step;
                }
            }
            sq_list targets;
            move_targets(c, side, targets);
            for (int j = 0; j < targets.count; ++j) {
                const int d = targets.square[j];
                if (behind && file_of(d) == file_of(m)) continue;
                const int threat = threat_value(c, d);
                if (is_major_kind(ck)) {
                    const int a = first_enemy_attacker(d);
                    const int ak = kind_at(a);
                    if (is_board_square(a) && (ak == kind_pawn || ak == kind_tokin)) continue;
                    if (enemy_count(d) >= own_count(d)) continue;
                    if (threat >= capture_value[kind_bishop]) continue;
                } else if (yagura_opening && ck == kind_king && c == (is_sente_side() ? 79 : 31) &&
                           d == (is_sente_side() ? 69 : 41)) {
                    continue;
                }
                const int priority = 30 - threat;
                if (priority < 0) continue;
                if (pin_step != 0 && line_step(c, d) == pin_step && own_count(d) < 2) continue;
                movlist_add_promo(c, d, priority);
                if (++moves >= 3) break;
            }
        }
    }
}

namespace {

void knight_drop_if_covered(int s) {
    if (!empty_at(s) || (own_count(s) == 0 && enemy_count(s) != 0)) return;
    drop_if_placeable(kind_knight, s, 3);
}

// Knights dropped three ranks behind the advanced pawn, on its neighbouring files, meet the
// square it moves to next.
void guard_knight_drops_at_pawn(int a, int a2) {
    if (hand_count(guard_context.guard_index, kind_knight) == 0) return;
    const int a1 = a - front_step();
    if (own_piece_at(a2) && kind_at(a2) == kind_pawn && enemy_count(a1) < own_count(a1)) return;
    if (is_sente_side()) {
        knight_drop_if_covered(a + 13);
        knight_drop_if_covered(a - 7);
    } else {
        knight_drop_if_covered(a - 13);
        knight_drop_if_covered(a + 7);
    }
}

// The square the pawn moves to next, when a piece of the side stands behind it and the side
// holds the square only evenly (or with one knight more).
void guard_cover_pawn_front(int a1, int a2) {
    if (!own_piece_at(a2) || kind_at(a2) == kind_pawn) return;
    const int own = own_count(a1), e = enemy_count(a1);
    const int first = attack_map.free.first(a1, guard_context.guard_index);
    const bool knight_first = is_board_square(first) && kind_at(first) == kind_knight;
    if (own == e || (knight_first && own == e + 1)) add_safe_moves_to(a1, guarded_side(), 3, 3);
}

void guard_pawn_front_scan(int start) {
    const int side = guarded_side();
    const int front = front_step();
    const int enemy = guard_context.guard_enemy_side;
    const int rank = rank_of(start);
    for (int file = 1; file <= 9; ++file) {
        const int a = make_square(file, rank);
        const int code = cur_board[a];
        if (code != make_piece(enemy, kind_pawn)) continue;
        const int a1 = a - front;
        const int a2 = a - 2 * front;
        if (!empty_at(a1)) continue;
        if (rank != 5) {
            guard_knight_drops_at_pawn(a, a2);
            guard_cover_pawn_front(a1, a2);
        }
        const int pawn = own_pawn_slot();
        if (pawn == 0 || !empty_at(a2)) continue;
        if (own_count(a2) == 0 && enemy_count(a2) != 0) continue;
        if (has_pawn_in_file(a2, side)) continue;
        const int e = enemy_count(a1);
        movlist_add(pawn, a2, e > 1 && e == own_count(a1) ? 8 : 5);
    }
}

}  // namespace

// Enemy pawns advanced to the middle rank or one beyond it (sente's view: ranks 5 and 6):
// knight drops and covers for the square they move to next, a pawn drop in front of them.
void guard_edge_pawn_fronts() {
    if (game_stage == 3 && best_gain > 4) return;
    if (is_sente_side()) {
        guard_pawn_front_scan(16);
        guard_pawn_front_scan(15);
    } else {
        guard_pawn_front_scan(14);
        guard_pawn_front_scan(15);
    }
}

// In the endgame, the king's empty or own-held neighbours the enemy attacks and the side holds
// less than twice get up to three defending moves each (drops rank above board moves).
void guard_endgame_neighbours() {
    if (game_stage != 3 || search_depth > 1) return;
    const int k = guard_context.guard_king_sq;
    for (int step : king_scan_steps) {
        const int n = k + step;
        if (!empty_at(n) && !own_piece_at(n)) continue;
        if (enemy_count(n) == 0 || own_count(n) >= 2) continue;
        const attack_move_list_t moves = sorted_attack_moves(n);
        int added = 0;
        for (int i = 0; i < moves.count && added < 3; ++i) {
            const int from = moves.entry[i].from, to = moves.entry[i].to;
            if (!defended_entry(from, to)) continue;
            movlist_add_replace(from, to, is_board_square(from) ? 5 : 15);
            ++added;
        }
    }
}

// A silver or gold next to the king, hit first by an enemy major piece and held less than
// twice: moves that defend it, and pawn or lance drops that block the line.
void guard_attacked_near_guard() {
    if (cur_ply != 0) return;
    const int k = guard_context.guard_king_sq;
    for (int slot = 27; slot <= 34; ++slot) {
        const int g = cur_piece_list[slot];
        if (!own_piece_at(g)) continue;
        const int kind = kind_at(g);
        if (kind != kind_silver && kind != kind_gold) continue;
        const int rank = rank_of(g);
        if (is_sente_side() ? rank < 4 : rank > 6) continue;
        if (distance_between(g, k) > 2 || own_count(g) >= 2) continue;
        const int a = first_enemy_attacker(g);
        if (!is_board_square(a) || !is_major_kind(kind_at(a))) continue;

        const attack_move_list_t moves = sorted_attack_moves(g);
        int added = 0;
        for (int i = 0; i < moves.count && added < 3; ++i) {
            const int from = moves.entry[i].from, to = moves.entry[i].to;
            if (moves.entry[i].score < 50 || threat_value(from, to) > 5) continue;
            if (!is_board_square(from)) {
                const int p = first_enemy_attacker(target_of(to));
                if (is_board_square(p) && kind_at(p) == kind_pawn) continue;
            }
            movlist_add_replace(from, to, 5);
            ++added;
        }

        const int dir = line_step(g, a);
        if (dir == 0) continue;
        for (int s = g + dir; s != a && empty_at(s); s += dir) {
            if (own_count(s) < enemy_count(s)) continue;
            drop_if_placeable(kind_pawn, s, 5);
            drop_if_placeable(kind_lance, s, 5);
        }
    }
}

// A king in its corner: every placeable piece in hand may fill the square beside it on the
// back rank.
void guard_corner_exit_drop() {
    if (cur_ply != 0) return;
    const int k = guard_context.guard_king_sq;
    const int exit = is_sente_side() ? (k == 99   ? 89
                                        : k == 19 ? 29
                                                  : 0)
                                     : (k == 11   ? 21
                                        : k == 91 ? 81
                                                  : 0);
    if (exit == 0 || !empty_at(exit)) return;
    for (int kind = kind_pawn; kind <= kind_rook; ++kind) drop_if_placeable(kind, exit, 10);
}

// A defended silver hit first by an enemy gold steps to a square no cheap enemy piece hits first.
void guard_silver_escape_from_gold() {
    if (cur_ply > 1) return;
    const int side = guarded_side();
    for (int slot = 27; slot <= 30; ++slot) {
        const int s = cur_piece_list[slot];
        if (!own_piece_at(s) || kind_at(s) != kind_silver || own_count(s) == 0) continue;
        const int a = first_enemy_attacker(s);
        if (!is_board_square(a) || kind_at(a) != kind_gold) continue;
        sq_list targets;
        move_targets(s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int d = targets.square[i];
            const int p = first_enemy_attacker(d);
            if (is_board_square(p) && kind_at(p) <= kind_gold) continue;
            movlist_add_promo(s, d, 5);
        }
    }
}

}  // namespace quendo
