// Attack proposers on the edge files and with lances: against an enemy king castled next to an
// edge file, the edge pawn thrust and its follow-up drop, pawn drops against the edge and
// second-file pawns, a silver taking the edge pawn, lances dropped below the king or doubled
// on its file; and the fight for the square between an enemy lance and the side's pawn.
//
// Squares are written for sente attacking a gote king; for gote every square s is 110 - s
// (edge(s) below), so file 1 and file 9 change places and ranks count from the other side.
#include <array>

#include "movegen/attack_moves.h"
#include "movegen/attack_proposals.h"
#include "movegen/material_tests.h"
#include "movegen/proposal_shapes.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using namespace proposal_shapes;

// The side's own square for a square written for sente.
int edge(int s) {
    return side() == sente ? s : 110 - s;
}

// The enemy king stands on one of the squares (written for sente).
template <std::size_t N>
bool king_on(const std::array<int, N>& squares) {
    const int king = proposal_context.enemy_king_sq;
    if (!king) return false;
    for (const int s : squares)
        if (king == edge(s)) return true;
    return false;
}

bool theirs_of_kind(int s, int kind) {
    return theirs(s) && kind_of(code_at(s)) == kind;
}

// A legal pawn drop by the side onto the square: a pawn in hand, the square empty, no second
// unpromoted pawn on the file, not the last rank and not a pawn-drop mate.
bool pawn_drop_ok(int s) {
    return in_hand(kind_pawn) && can_drop_pawn(side() == sente, s) != 0;
}
int pawn_slot() {
    return hand_slot(proposal_context.side_index, kind_pawn);
}

// A legal lance drop by the side onto the square: a lance in hand, the square empty and not
// the last rank.
bool lance_drop_ok(int s) {
    return in_hand(kind_lance) && is_empty(s) && can_place_piece(kind_lance, s, side()) != 0;
}
int lance_slot() {
    return hand_slot(proposal_context.side_index, kind_lance);
}

// A board code of a ply's board belongs to `who` and is that kind.
bool code_is(int code, int who, int kind) {
    return is_piece(code) && owner_of(code) == who && kind_of(code) == kind;
}

}  // namespace

void prop_edge_pawn_thrust() {
    // Against a king on 22 the edge pawn on 16 meets the enemy's on 14; against 82, file 9.
    struct shape {
        int king, pawn, enemy_pawn;
    };
    for (const shape sh : {shape{22, 16, 14}, shape{82, 96, 94}}) {
        if (proposal_context.enemy_king_sq != edge(sh.king)) continue;
        const int from = edge(sh.pawn), to = edge(sh.pawn - 1);
        if (mine_of_kind(from, kind_pawn) && theirs_of_kind(edge(sh.enemy_pawn), kind_pawn) &&
            is_empty(to))
            movlist_add_promo(from, to, 3);
    }
}

void prop_silver_takes_edge_pawn() {
    struct shape {
        int king, silver, pawn;
    };
    for (const shape sh : {shape{22, 26, 15}, shape{82, 86, 95}}) {
        if (proposal_context.enemy_king_sq != edge(sh.king)) continue;
        const int from = edge(sh.silver), to = edge(sh.pawn);
        if (mine_of_kind(from, kind_silver) && theirs_of_kind(to, kind_pawn) &&
            side_count(to) > enemy_count(to))
            movlist_add_promo(from, to, 3);
    }
}

void prop_edge_pawn_drop() {
    // Both drops of the file are proposed although only one of them can be played.
    struct shape {
        int king, file_square;
    };
    for (const shape sh : {shape{22, 14}, shape{82, 94}}) {
        if (proposal_context.enemy_king_sq != edge(sh.king)) continue;
        if (has_pawn_in_file(edge(sh.file_square), side())) continue;
        for (const int s : {sh.file_square, sh.file_square - 1})
            if (pawn_drop_ok(edge(s))) movlist_add(pawn_slot(), edge(s), 5);
    }
}

void prop_edge_attack_followup() {
    // Reads the moves made at plies 0 and 1 and their boards: only a node of ply 2 has them.
    if (cur_ply != 2) return;
    const search_line_entry& thrust = side_previous_move(cur_ply);
    const search_line_entry& reply = opponent_last_move(cur_ply);
    for (const int file_step : {0, 80}) {
        const int pawn = edge(16 + file_step), meet = edge(15 + file_step);
        const int enemy_pawn = edge(14 + file_step);
        if (thrust.from != pawn || thrust.to != meet) continue;
        if (reply.from != enemy_pawn || reply.to != meet) continue;
        if (!code_is(ply_board[0][pawn], side(), kind_pawn)) continue;
        if (!code_is(ply_board[1][enemy_pawn], enemy(), kind_pawn)) continue;
        const int drop = edge(13 + file_step);
        if (!is_empty(edge(12 + file_step))) continue;
        if (pawn_drop_ok(drop)) movlist_add(pawn_slot(), drop, 5);
    }
}

void prop_pawn_drop_at_edge_pawn() {
    // A pawn dropped below the enemy's second-file pawn, with the king castled on that side.
    struct shape {
        std::array<int, 3> kings;
        int pawn;
    };
    for (const shape& sh : {shape{{11, 22, 32}, 24}, shape{{72, 82, 91}, 84}}) {
        if (!king_on(sh.kings)) continue;
        const int pawn = edge(sh.pawn), drop = edge(sh.pawn + 1);
        if (!theirs_of_kind(pawn, kind_pawn) || !is_empty(drop)) continue;
        if (has_pawn_in_file(drop, side())) continue;
        if (pawn_drop_ok(drop)) movlist_add_replace(pawn_slot(), drop, 5);
    }
}

void prop_lance_drop_at_edge_pawn() {
    // A lance dropped as far down the second file as the empty squares below the enemy pawn on
    // its third rank reach, where the enemy cannot take it.
    struct shape {
        std::array<int, 3> kings;
        int pawn;
    };
    for (const shape& sh : {shape{{11, 22, 32}, 23}, shape{{72, 82, 91}, 83}}) {
        if (!king_on(sh.kings)) continue;
        if (!theirs_of_kind(edge(sh.pawn), kind_pawn)) continue;
        const int first = edge(sh.pawn + 1);
        if (!is_empty(first)) continue;
        int drop = first;
        while (is_empty(drop + at(1))) drop += at(1);
        if (enemy_count(drop) != 0) continue;
        if (lance_drop_ok(drop)) movlist_add_replace(lance_slot(), drop, 10);
    }
}

void prop_double_edge_lance() {
    // The king on an edge file above an enemy pawn that the side's lance attacks first: a
    // second lance behind the first, or else between it and the pawn.
    if (!king_on(std::array<int, 6>{11, 12, 13, 91, 92, 93})) return;
    const int pawn = first_piece_from(proposal_context.enemy_king_sq, at(1));
    if (!theirs_of_kind(pawn, kind_pawn) || side_count(pawn) == 0) return;
    const int lance = attack_map.free.first(pawn, proposal_context.side_index);
    if (!mine_of_kind(lance, kind_lance)) return;
    const int behind = lance + at(1), between = lance + at(-1);
    const int drop = is_empty(behind) ? behind : (is_empty(between) ? between : 0);
    if (drop && lance_drop_ok(drop)) movlist_add_replace(lance_slot(), drop, 10);
}

void prop_lance_front_square() {
    const int ahead = at(1);  // the enemy lance's forward step
    for (int slot = 19; slot <= 22; ++slot) {
        const int lance = slot_square(slot, enemy());
        if (!lance || kind_of(code_at(lance)) != kind_lance || rel_rank(lance) < 3) continue;
        const int q = lance + ahead;
        if (!is_empty(q) || enemy_count(q) != 1 || side_count(q) != 1) continue;
        const int pawn = q + ahead;
        if (!mine_of_kind(pawn, kind_pawn)) continue;
        gen_attack_moves(q, side(), 0);
        sort_attack_moves();
        // Copied: the safety tests below may refill the shared list.
        const attack_move_list_t moves = attack_move_list;
        int added = 0;
        for (int i = 0; i < moves.count && added < 2; ++i) {
            const int from = moves.entry[i].from, to = moves.entry[i].to;
            if (from == pawn) continue;
            if (threat_value(from, to) != 0 || !is_safe_move(from, to)) continue;
            movlist_add(from, to, 10);
            ++added;
        }
    }
}

}  // namespace quendo
