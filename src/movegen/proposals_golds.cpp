// Attack proposers with golds, silvers and promoted pieces: gold drops and steps against silvers,
// golds and the king, promotions near the king, the rook behind a tokin and an opening silver
// advance.
//
// Shapes are written for sente (proposal_shapes.h): at(o) turns a sente offset into the side's
// own and rel_rank counts ranks from the side's point of view.
#include "movegen/attack_moves.h"
#include "movegen/attack_proposals.h"
#include "movegen/material_tests.h"
#include "movegen/proposal_shapes.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using namespace proposal_shapes;

// King-step distance; a square off the board (a missing king) is far from everything.
int king_distance(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

int rank_distance(int a, int b) {
    const int d = rank_of(a) - rank_of(b);
    return d < 0 ? -d : d;
}

// Silver or better: silver, gold, bishop, rook, promoted silver, horse, dragon (bit 2 of the
// kind). Empty squares and walls are neither side's piece, so theirs() keeps them out.
bool enemy_silver_or_better(int s) {
    return theirs(s) && (kind_of(code_at(s)) & 4) != 0;
}

// Moves like a gold: the gold itself and the promoted pawn, lance, knight and silver.
bool gold_mover(int code) {
    const int kind = kind_of(code);
    return kind == kind_gold || kind == kind_tokin || kind == kind_promoted_lance ||
           kind == kind_promoted_knight || kind == kind_promoted_silver;
}

// The file step from the piece on s toward the enemy king's file: -10 toward lower files (only
// from file 4 and above), +10 toward higher ones (only from file 6 and below), 0 on the king's
// file, past those limits or without an enemy king. The rule is the same for both sides.
int king_file_step(int s) {
    const int king = proposal_context.enemy_king_sq;
    if (!king) return 0;
    if (file_of(king) < file_of(s)) return file_of(s) >= 4 ? -10 : 0;
    if (file_of(king) > file_of(s)) return file_of(s) <= 6 ? 10 : 0;
    return 0;
}

// The attack-square generator's list, copied before helpers run that may refill it.
attack_move_list_t attack_moves_onto(int square, bool sorted) {
    gen_attack_moves(square, side(), 0);
    if (sorted) sort_attack_moves();
    return attack_move_list;
}

bool in_movlist(int from, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return true;
    return false;
}

// movlist_add_replace, true when the move entered the list as a new entry: a refused or merged
// move does not count toward a proposer's cap.
bool add_replace_counted(int from, int to, int priority) {
    if (in_movlist(from, to)) {
        movlist_add_replace(from, to, priority);
        return false;
    }
    movlist_add_replace(from, to, priority);
    return in_movlist(from, to);
}

// A gold drop on X + s when that square is empty and the enemy does not attack it.
void prop_gold_drop_square(int x, int s) {
    const int q = x + s;
    if (!is_empty(q) || enemy_count(q) != 0) return;
    movlist_add_replace(hand_slot(proposal_context.side_index, kind_gold), q, 4);
}

}  // namespace

// The enemy king on its back rank with its front square guarded only once: every threat-free,
// safe move that attacks one of its golds.
void prop_attack_golds_back_rank_king() {
    const int king = proposal_context.enemy_king_sq;
    if (!king || rel_rank(king) != 1) return;
    const int front = king + at(1);
    if (enemy_count(front) != 1 || side_count(front) == 0) return;
    for (int slot = 31; slot <= 34; ++slot) {
        const int g = slot_square(slot, enemy());
        if (!g) continue;
        const attack_move_list_t moves = attack_moves_onto(g, true);
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& e = moves.entry[i];
            if (threat_value(e.from, e.to) == 0 && is_safe_move(e.from, e.to))
                movlist_add(e.from, e.to, 20);
        }
    }
}

// A pawn, lance or knight promoting on a square the side holds, close to enemy pieces.
void prop_promote_near_king() {
    for (int slot = 1; slot <= 26; ++slot) {
        const int s = slot_square(slot, side());
        if (!s) continue;
        sq_list targets;
        piece_targets(s, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (side_count(t) <= enemy_count(t) || promotion_status_at(s, t) == 0) continue;
            if (zone_attack_level(side(), t) > 2) movlist_add_replace(s, t | promote_flag, 10);
        }
    }
}

// A gold dropped beside or behind an enemy silver, where the silver cannot take it. Late in the
// game only for a silver near one of the kings.
void prop_gold_drop_at_silver() {
    // The hub runs this only with a gold in hand; alone it must not drop from a stale slot.
    if (!in_hand(kind_gold)) return;
    for (int slot = 27; slot <= 30; ++slot) {
        const int x = slot_square(slot, enemy());
        if (!x || kind_of(code_at(x)) != kind_silver) continue;
        if (game_stage > 2 && king_distance(x, proposal_context.enemy_king_sq) > 4 &&
            king_distance(x, proposal_context.own_king_sq) > 4)
            continue;
        for (const int s : {at(-10), at(10), at(-1)}) prop_gold_drop_square(x, s);
    }
}

// A silver or gold of the side going forward diagonally to an evenly fought square gains there;
// a bishop or horse placed behind it on the same diagonal backs it up.
void prop_bishop_behind_guard() {
    for (int slot = 27; slot <= 34; ++slot) {
        const int g = slot_square(slot, side());
        if (!g) continue;
        for (const int diag : {at(-11), at(9)}) {
            const int d = g + diag;
            if (!is_empty(d) && !theirs(d)) continue;
            const int own = side_count(d), opp = enemy_count(d);
            if (own != opp) continue;
            if (own != 0 && kind_of(code_at(attack_map.free.first(
                                d, proposal_context.enemy_index))) == kind_pawn)
                continue;
            const int v = estimate_move_value(g, d, side());
            if (v <= 0) continue;
            for (int q = g - diag; is_empty(q); q -= diag) {
                if (side_count(q) == 0) continue;
                if (enemy_count(q) != 0) {
                    const int k =
                        kind_of(code_at(attack_map.free.first(q, proposal_context.enemy_index)));
                    if (k == kind_pawn || k == kind_lance || k == kind_knight) continue;
                }
                sq_list backers;
                attackers_of(q, side(), sq_list_capacity, backers);
                for (int i = 0; i < backers.count; ++i) {
                    const int b = backers.square[i];
                    const int kind = kind_of(code_at(b));
                    if (!mine(b) || (kind != kind_bishop && kind != kind_horse)) continue;
                    const int step = line_step(b, q);
                    if (step == diag || step == -diag) continue;  // already on this diagonal
                    if (threat_value(b, q) > 2) continue;
                    // A bishop entering the zone promotes: the plain move would be refused.
                    movlist_add_replace(b, promotion_status_at(b, q) ? q | promote_flag : q, v);
                }
            }
        }
    }
}

// An enemy gold: a horse or dragon settles on a square diagonally behind it, where the gold
// cannot take; and a lightly defended gold near its king is attacked by a major piece.
void prop_attack_enemy_gold() {
    for (int slot = 31; slot <= 34; ++slot) {
        const int g = slot_square(slot, enemy());
        if (!g) continue;
        for (const int diag : {at(-11), at(9)}) {
            const int q = g + diag;
            if (!is_empty(q) || side_count(q) == 0 || enemy_count(q) != 0) continue;
            sq_list majors;
            attackers_of(q, side(), sq_list_capacity, majors);
            for (int i = 0; i < majors.count; ++i) {
                const int kind = kind_of(code_at(majors.square[i]));
                if (kind == kind_horse || kind == kind_dragon)
                    movlist_add_replace(majors.square[i], q, 5);
            }
        }
        if (best_gain >= 20 || enemy_count(g) != 1 ||
            king_distance(g, proposal_context.enemy_king_sq) > 3)
            continue;
        const attack_move_list_t moves = attack_moves_onto(g, false);
        int added = 0;
        for (int i = 0; i < moves.count && added < 2; ++i) {
            const attack_move_entry& e = moves.entry[i];
            // A drop is made by the piece of its hand slot: the board byte holds its code.
            const int kind = kind_of(cur_board[e.from]);
            if (e.score < 50 || threat_value(e.from, e.to) != 0) continue;
            if (kind != kind_bishop && kind != kind_rook && kind != kind_horse &&
                kind != kind_dragon)
                continue;
            if (add_replace_counted(e.from, e.to, 5)) ++added;
        }
    }
}

// A tokin beside the enemy king's gold or on the king's rank: a rook behind it on the rank (moved
// or dropped) backs its advance toward the king.
void prop_rook_behind_tokin() {
    for (int slot = 1; slot <= 18; ++slot) {
        const int t = slot_square(slot, side());
        if (!t || kind_of(code_at(t)) != kind_tokin) continue;
        const int d = king_file_step(t);
        if (d == 0) continue;
        if (!is_empty(t - d) || enemy_count(t - d) != 0 || !is_empty(t + d)) continue;
        const bool gold_beyond = theirs(t + 2 * d) && kind_of(code_at(t + 2 * d)) == kind_gold;
        const int first = first_piece_from(t, d);
        if (!gold_beyond && !(theirs(first) && is_king(code_at(first)))) continue;
        for (int q = t - d; is_empty(q) && enemy_count(q) == 0; q -= d) {
            sq_list rooks;
            attackers_of(q, side(), sq_list_capacity, rooks);
            for (int i = 0; i < rooks.count; ++i)
                if (mine(rooks.square[i]) && rook_kind(code_at(rooks.square[i])))
                    movlist_add_promo(rooks.square[i], q, 10);
            if (in_hand(kind_rook))
                movlist_add(hand_slot(proposal_context.side_index, kind_rook), q, 10);
        }
    }
}

// A gold mover near the enemy king steps toward the king's file, onto a square the side holds,
// when enemy silvers or better stand a little further on; on the enemy's back rank it may step
// back first.
void prop_gold_step_to_king_file() {
    const int king = proposal_context.enemy_king_sq;
    if (!king) return;
    const int f = proposal_context.forward;
    const bool root = cur_ply == 0;
    // An empty square the side attacks more often than the enemy, near enemy pieces below the
    // root.
    const auto good_square = [&](int q) {
        return is_empty(q) && side_count(q) > enemy_count(q) &&
               (root || zone_attack_level(side(), q) > 1);
    };
    for (int slot = 1; slot <= 34; ++slot) {
        const int g = slot_square(slot, side());
        if (!g || !gold_mover(code_at(g)) || rank_distance(g, king) > 5) continue;
        const int back = g - f;
        if (rel_rank(g) == 1 && is_empty(back) && side_count(back) > enemy_count(back) &&
            zone_attack_level(side(), back) > 1)
            movlist_add(g, back, 5);
        const int d = king_file_step(g);
        if (d == 0) continue;
        const int q = g + d;
        if (good_square(q)) {
            if (enemy_silver_or_better(q + 2 * d) || enemy_silver_or_better(q + 2 * d + f))
                movlist_add(g, q, 5);
            else if (enemy_silver_or_better(q + d - f))
                movlist_add(g, q, 3);
        }
        const int q2 = g + d + f;
        if (good_square(q2) &&
            (enemy_silver_or_better(q2 + 2 * d + f) || enemy_silver_or_better(q2 + 2 * d)))
            movlist_add(g, q2, 5);
    }
}

// Two fixed opening shapes: in one family gote's silver 64 goes to 75 over its pawn on 76, in
// the other sente's silver 46 goes to 35 over its pawn on 34.
void prop_opening_silver_advance() {
    const int cls = current_senkei < senkei_code_count ? senkei_side_class[current_senkei] : 0;
    int from = 0, to = 0, pawn = 0;
    if (cls == 1 && side() == gote) {
        from = 64, to = 75, pawn = 76;
    } else if (cls == 2 && side() == sente) {
        from = 46, to = 35, pawn = 34;
    } else {
        return;
    }
    if (!mine_of_kind(from, kind_silver) || !is_empty(to) || !mine_of_kind(pawn, kind_pawn)) return;
    if (side_count(to) > enemy_count(to)) movlist_add(from, to, 5);
}

}  // namespace quendo
