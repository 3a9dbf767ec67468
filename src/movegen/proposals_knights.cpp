// Attack proposers with knights: forks prepared by a drop, a jump or a pawn lure, the third-rank
// jump, pressure on enemy knights, and the fork of a bishop standing beside its rook.
//
// Shapes are written for sente. A sente knight on K attacks K - 12 and K + 8; an enemy knight
// (gote, seen from sente) on K attacks K + 12 and K - 8. Squares near a piece are computed
// through square_at, which answers 0 for a step that leaves the board, so no offset wraps round
// an edge onto a square of another file.
#include <utility>

#include "movegen/attack_proposals.h"
#include "movegen/guard_measures.h"
#include "movegen/material_tests.h"
#include "movegen/proposal_shapes.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {
namespace {

using namespace proposal_shapes;

// The square at the sente offset o (files * 10 + ranks, ranks within -4..4) from s, turned for
// the side, or 0 when that leaves the board. Unlike s + at(o) it never wraps from the last rank
// of one file onto the first rank of the next.
int square_at(int s, int o) {
    if (!is_board_square(s)) return 0;
    o = at(o);
    const int files = (o >= 0 ? o + 5 : o - 5) / 10;
    const int ranks = o - 10 * files;
    const int f = file_of(s) + files, r = rank_of(s) + ranks;
    return f >= 1 && f <= 9 && r >= 1 && r <= 9 ? make_square(f, r) : 0;
}

// Silver or better: silver, gold, bishop, rook, promoted silver, horse, dragon (kind bit 2).
bool silver_or_better(int code) {
    return is_piece(code) && (kind_of(code) & 4) != 0;
}

bool enemy_silver_or_better(int s) {
    return theirs(s) && silver_or_better(code_at(s));
}

int side_first_attacker(int s) {
    return attack_map.free.first(s, proposal_context.side_index);
}
int enemy_first_attacker(int s) {
    return attack_map.free.first(s, proposal_context.enemy_index);
}

// 1 when a side's knight on Q would attack two enemy pieces that are silver or better.
int prop_knight_fork_targets(int q) {
    return enemy_silver_or_better(square_at(q, 8)) && enemy_silver_or_better(square_at(q, -12));
}

// 1 when a side's knight may land on Q: the side outnumbers the enemy there, and the enemy's
// first taker, if any, is silver or better, so the knight is not traded for a cheaper piece.
int prop_knight_square_safe(int q) {
    if (!is_board_square(q) || !(is_empty(q) || theirs(q))) return 0;
    if (side_count(q) <= enemy_count(q)) return 0;
    return enemy_count(q) == 0 || silver_or_better(code_at(enemy_first_attacker(q)));
}

// 1 when from Q the knight reaches a safe fork square with its next jump.
int prop_knight_next_fork(int q) {
    for (const int o : {8, -12}) {
        const int next = square_at(q, o);
        if (prop_knight_square_safe(next) && prop_knight_fork_targets(next)) return 1;
    }
    return 0;
}

// The mirror of prop_knight_square_safe for an enemy knight landing on Q.
int prop_knight_jump_safe(int q) {
    if (!is_board_square(q) || !(is_empty(q) || mine(q))) return 0;
    if (side_count(q) >= enemy_count(q)) return 0;
    return side_count(q) == 0 || silver_or_better(code_at(side_first_attacker(q)));
}

// Steps a gold, silver or promoted piece of the side onto Q, where the enemy cannot touch it.
// An attacker listed twice (a stepping piece carrying a slider's x-ray) moves once.
void prop_fork_step(int q) {
    if (!is_board_square(q) || enemy_count(q) != 0 || mine(q)) return;
    const int index = proposal_context.side_index;
    const int n = side_count(q);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(q, index, i);
        if (i >= 1 && attack_map.free.attacker(q, index, i - 1) == a) continue;
        if (i >= 2 && attack_map.free.attacker(q, index, i - 2) == a) continue;
        if (!mine(a)) continue;
        const int code = code_at(a);
        const int kind = kind_of(code);
        if (kind == kind_gold || kind == kind_silver || is_promoted(code))
            movlist_add_replace(a, q, 10);
    }
}

// Pushes the side's pawn onto J in front of an enemy pawn: when the enemy pawn takes, the
// knight takes it back on J and forks the two enemy pieces a knight there attacks.
void prop_pawn_lure(int j) {
    if (!is_board_square(j) || !is_empty(j)) return;
    const int behind = j + proposal_context.backward, front = j + proposal_context.forward;
    if (!mine_of_kind(behind, kind_pawn) || side_count(j) < enemy_count(j)) return;
    if (!theirs(front) || kind_of(code_at(front)) != kind_pawn) return;
    if (!theirs(square_at(j, -12)) || !theirs(square_at(j, 8))) return;
    movlist_add_replace(behind, j, 3);
}

// The square of the side's unpromoted knight in the piece-list slot, else 0.
int own_knight(int slot) {
    const int k = slot_square(slot, side());
    return k && kind_of(code_at(k)) == kind_knight ? k : 0;
}

// The square in front of the enemy knight N, which the side's pawn needs to attack the knight:
// with the counts there even (pawn on the board) or one short (pawn to be dropped), and no
// safe landing for a side's knight on either of the enemy knight's jump squares, add the
// side's moves that gain another attacker of Q.
void prop_knight_front_square(int n, int q, bool flag) {
    if (game_stage > 2 || mine(q)) return;
    const int s = side_count(q), e = enemy_count(q);
    if (flag ? s != e : e != s + 1) return;
    if (prop_knight_square_safe(square_at(n, 12)) || prop_knight_square_safe(square_at(n, -8)))
        return;
    add_gaining_moves_to(q, side(), 5, -3, 3);
}

// Takes away the enemy knight's one safe escape with a pawn that attacks the landing square.
// With no safe escape at all the pawn goes under J2.
void prop_knight_escape_cut(int n) {
    if (game_stage > 2 || search_depth > 3) return;
    const int j1 = square_at(n, 12), j2 = square_at(n, -8);
    const bool safe1 = prop_knight_jump_safe(j1), safe2 = prop_knight_jump_safe(j2);
    if (safe1 && safe2) return;
    const int j = safe1 ? j1 : j2;
    if (!j) return;
    const int b = proposal_context.backward;
    const int c = j + b;
    if (!is_board_square(c) || !is_empty(c)) return;
    const int pawn = c + b;
    if (is_board_square(pawn) && mine_of_kind(pawn, kind_pawn)) {
        movlist_add_promo(pawn, c, 10);
        return;
    }
    if (in_hand(kind_pawn) && can_place_piece(kind_pawn, c, side()) &&
        xray_value(side(), c, kind_pawn) < 1)
        movlist_add(hand_slot(proposal_context.side_index, kind_pawn), c, 10);
}

}  // namespace

void prop_knight_drop_fork() {
    if (!in_hand(kind_knight)) return;
    const int hand = hand_slot(proposal_context.side_index, kind_knight);
    for (int slot = 1; slot <= 18; ++slot) {
        const int e = slot_square(slot, enemy());
        if (!e || kind_of(code_at(e)) != kind_pawn) continue;
        if (rel_rank(e) < 3 || rel_rank(e) > 7 || enemy_count(e) != 0) continue;
        if (!prop_knight_fork_targets(e)) continue;
        // The knight is dropped where it attacks the pawn, then takes it and lands on the fork.
        for (const int o : {12, -8}) {
            const int d = square_at(e, o);
            if (!d || !is_empty(d) || !can_place_piece(kind_knight, d, side())) continue;
            if (side_count(d) == 0 && enemy_count(d) != 0) continue;
            if (enemy_count(d) != 0 && !silver_or_better(code_at(enemy_first_attacker(d))))
                continue;
            movlist_add_replace(hand, d, 10);
        }
    }
}

void prop_knight_approach_fork() {
    for (int slot = 23; slot <= 26; ++slot) {
        const int k = own_knight(slot);
        if (!k || rel_rank(k) < 7) continue;
        // J1 is the jump toward the higher file for either side; on file 8 the two change
        // places, so the jump to the edge file is tried last.
        int j1 = side() == sente ? square_at(k, 8) : square_at(k, -12);
        int j2 = side() == sente ? square_at(k, -12) : square_at(k, 8);
        if (file_of(k) == 8) std::swap(j1, j2);
        if (prop_knight_square_safe(j1)) {
            if (prop_knight_next_fork(j1)) movlist_add_replace(k, j1, 10);
            if (file_of(j1) == 1 || file_of(j1) == 9) continue;
        }
        if (prop_knight_square_safe(j2) && prop_knight_next_fork(j2))
            movlist_add_replace(k, j2, 10);
    }
}

void prop_knight_jump_third_rank() {
    for (int slot = 23; slot <= 26; ++slot) {
        const int k = own_knight(slot);
        if (!k || rel_rank(k) != 7) continue;
        sq_list targets;
        move_targets(k, side(), targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (file_of(t) == 1 || file_of(t) == 9) continue;
            if (side_count(t) <= enemy_count(t)) continue;
            if (enemy_count(t) != 0 && kind_of(code_at(enemy_first_attacker(t))) == kind_pawn)
                continue;
            movlist_add_replace(k, t, 2);
        }
    }
}

void prop_pawn_lure_knight_fork() {
    for (int slot = 23; slot <= 26; ++slot) {
        const int k = own_knight(slot);
        if (!k) continue;
        prop_pawn_lure(square_at(k, -12));
        prop_pawn_lure(square_at(k, 8));
    }
}

void prop_harass_knight() {
    const int king = proposal_context.enemy_king_sq;
    for (int slot = 23; slot <= 26; ++slot) {
        const int n = slot_square(slot, enemy());
        if (!n || kind_of(code_at(n)) != kind_knight) continue;
        if (game_stage == 3 && side_count(n) != 0 && enemy_count(n) == 0) {
            // A loose knight late in the game: far from the king it is left alone; with a
            // large capture pending, chasing knights is no longer worth the time.
            if (king) {
                const int files = file_of(n) - file_of(king);
                if (files > 4 || files < -4) continue;
            }
            if (best_gain > 13) return;
        }
        const int q = square_at(n, 1);
        if (!q) continue;
        bool flag;
        if (mine_of_kind(square_at(n, 2), kind_pawn)) {
            flag = true;
        } else if (in_hand(kind_pawn) && !has_pawn_in_file(q, side())) {
            flag = false;
        } else {
            continue;
        }
        prop_knight_front_square(n, q, flag);
        prop_knight_escape_cut(n);
        if (!mine(q)) continue;
        // The side's own piece blocks the square in front of the knight: step it aside.
        sq_list targets;
        move_targets(q, side(), targets);
        int offered = 0;
        for (int i = 0; i < targets.count && offered < 5; ++i) {
            const int t = targets.square[i];
            if (t == n || !is_safe_move(q, t)) continue;
            movlist_add_promo(q, t, 10);
            ++offered;
        }
    }
}

void prop_fork_bishop_rook() {
    for (int slot = 35; slot <= 36; ++slot) {
        const int b = slot_square(slot, enemy());
        if (!b || kind_of(code_at(b)) != kind_bishop) continue;
        const bool rook_beside = (theirs(b + 10) && kind_of(code_at(b + 10)) == kind_rook) ||
                                 (theirs(b - 10) && kind_of(code_at(b - 10)) == kind_rook);
        if (!rook_beside) continue;
        // The fork square below the bishop: a gold or silver there attacks both pieces.
        const int fork = square_at(b, 1);
        if (!fork || mine(fork) || enemy_count(fork) != 0) continue;
        // The three squares from which a gold or silver steps forward onto the fork square.
        for (const int o : {2, 12, -8}) prop_fork_step(square_at(b, o));
    }
}

}  // namespace quendo
