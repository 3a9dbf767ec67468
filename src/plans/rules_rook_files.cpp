// Rook file plans: the rook's own file, pawn pushes and exchanges in front of it.
#include "plans/rules_rook_files.h"

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/rules_enemy_traps.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// King distance; far for a square off the board (an absent king is never near).
int dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
// The first square from s onward (s included) along the step that is not empty: a piece, or
// the wall index past the edge.
int first_occupied(int s, int step) {
    while (is_empty(s)) s += step;
    return s;
}
// The board square of a piece-list slot, or 0 when the piece is in a hand or absent.
int slot_square(int slot) {
    const int s = cur_piece_list[slot];
    return is_board_square(s) ? s : 0;
}

inline constexpr int rook_slots[] = {37, 38};
inline constexpr int first_lance_slot = 19;
inline constexpr int last_lance_slot = 22;

// The targets of the piece, copied: the rules called inside the loops may refill the list.
sq_list targets_of(int square) {
    list_move_targets(square, side_colour());
    return target_list;
}

}  // namespace

// ---- The pawn push in front of a rook ----------------------------------------------------------

void plan_rook_file_pawn_push(int quick) {
    const bool runs = (game_stage == 0 && !quick) || (game_stage <= 1 && search_depth <= 3) ||
                      (game_stage <= 2 && search_depth <= 1);
    if (!runs) return;
    for (int slot : rook_slots) {
        const int rook = slot_square(slot);
        if (!rook || !is_own(rook) || unpromoted_kind(cur_board[rook]) != kind_rook) continue;
        const int p = first_occupied(rook + fwd(), fwd());
        const int q = p + fwd(), e = q + fwd();
        if (!own_piece(p, kind_pawn) || !is_empty(q) || !enemy_piece(e, kind_pawn)) continue;
        // Ahead on the push square, or even at two each when the enemy's second recapturer
        // is worth a bishop or more to us.
        const bool ahead =
            own(q) > opp(q) || (own(q) == 2 && opp(q) == 2 &&
                                threat_value(opp_attacker(q, 1), q) >= capture_value[kind_bishop]);
        if (!ahead) continue;
        // A lance behind the enemy pawn would take back down the opened file.
        if (opp(e) > 0 && kind_of(code_at(opp_attacker(e, 0))) == kind_lance) continue;
        if (threat_value(p, q) > 0) continue;
        plan_add(p, q, opp(e) > 0 ? 5 : 10, plan_reason::rook_file_pawn_push, 0, 0);
    }
}

// ---- The rook file hub -------------------------------------------------------------------------

namespace {

// The rook's push of a fifth-rank pawn or silver: the exchange with an enemy pawn on the square
// ahead, then the push itself when the file beyond holds.
void fifth_rank_push(int p, int quick, bool silver_front) {
    if (!quick && !silver_front) plan_capture_pawn_beyond_fifth(p);
    const int q = p + fwd();
    if (is_own(q) || opp(q) >= own(q)) return;
    const int r = q + fwd();
    if (enemy_piece(opp_attacker(q, 0), kind_pawn)) {
        if (!silver_front) plan_pawn_push_exchange(p, q, r);
        if (opp(q) > 1 || opp(r) > 0) return;
    }
    if (!empty_or_enemy(r) || own(r) + 1 < opp(r)) return;
    const bool timely =
        game_stage <= 2 || best_gain <= 40 || dist(q, plan_context.enemy_king_sq) <= 4;
    if (!timely || threat_value(p, q) > 0) return;
    plan_add(p, q, promo_gain[kind_rook], plan_reason::rook_file_push, 0, 0);
}

void own_rook_file(int rook, int quick) {
    plan_rook_file_front_piece(rook);
    const int p = first_occupied(rook + fwd(), fwd());
    bool silver_front = false;
    if (!own_piece(p, kind_pawn)) {
        if (!quick) plan_lance_drop_rook_file(rook, p);
        plan_rook_file_piece_escape(rook, p);
        if (!quick) plan_pawn_drop_under_pawn(rook, p);
        if (!own_piece(p, kind_silver)) return;
        silver_front = true;
    }
    if (view_rank(p) == 5) {
        fifth_rank_push(p, quick, silver_front);
    } else if (!quick && !silver_front) {
        plan_edge_pawn_exchange(p);
        plan_pawn_front_gold_drop(p);
    }
}

}  // namespace

void plan_rook_file_hub(int quick) {
    for (int slot : rook_slots) {
        const int rook = slot_square(slot);
        if (!rook || kind_of(cur_board[rook]) != kind_rook) continue;
        if (is_enemy(rook))
            plan_gold_beside_square(rook);
        else
            own_rook_file(rook, quick);
    }
    if (quick) return;
    // Every lance, of either side, looks along the examined side's forward direction: an own
    // fifth-rank pawn first met there is backed on its file.
    for (int slot = first_lance_slot; slot <= last_lance_slot; ++slot) {
        const int lance = slot_square(slot);
        if (!lance || kind_of(cur_board[lance]) != kind_lance) continue;
        const int a = first_occupied(lance + fwd(), fwd());
        if (own_piece(a, kind_pawn) && view_rank(a) == 5) plan_capture_pawn_beyond_fifth(a);
    }
}

// ---- The piece in front of the rook ------------------------------------------------------------

void plan_rook_file_front_piece(int rook) {
    if (game_stage > 2) return;
    const int p = first_occupied(rook + fwd(), fwd());
    if (!own_piece(p, kind_silver) && !own_piece(p, kind_gold) && !own_piece(p, kind_bishop))
        return;
    plan_front_piece_capture(p);
    const int rank = view_rank(p);
    if (rank != 4 && rank != 5) return;
    const int kind = kind_of(cur_board[p]);
    if (kind == kind_silver) plan_silver_promote_ahead(p, p + fwd());
    if (!(rank == 5 && own_piece(p + fwd(), kind_pawn))) {
        // The file ahead must lead somewhere: to a square the enemy leaves alone or to an
        // enemy piece it does not defend, past own pieces and squares it only watches.
        for (int s = p + fwd();; s += fwd()) {
            if (!is_board_square(s)) return;
            if (is_enemy(s)) {
                if (opp(s) > 0) return;
                break;
            }
            if (is_empty(s) && opp(s) == 0) break;
        }
    }
    // Captures on the forward diagonals of pieces at least as valuable as the mover (every
    // promoted piece counts as such).
    const int diagonals[2] = {side_colour() ? p + 9 : p + 11, side_colour() ? p - 11 : p - 9};
    for (int d : diagonals) {
        if (is_enemy(d) && (cur_board[d] & 0x7F) >= kind)
            plan_add(p, promoting_when_allowed(p, d), promo_gain[kind_rook],
                     plan_reason::rook_file_front_piece, 0, 0);
    }
}

void plan_front_piece_capture(int p) {
    if (!is_own(p) || opp(p) > 0 || view_rank(p) > 3) return;
    const int value = capture_value[kind_of(cur_board[p])];
    const sq_list targets = targets_of(p);
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        // An empty target is worth 0, below every piece: only captures pass.
        const int c = code_at(t);
        if (!is_piece(c) || capture_value[kind_of(c)] < value) continue;
        plan_add(p, promoting_when_allowed(p, t), promo_gain[kind_rook],
                 plan_reason::front_piece_capture, 0, 0);
    }
}

void plan_silver_promote_ahead(int p, int q) {
    if (!own_piece(p, kind_silver) || view_rank(p) != 4) return;
    if (!empty_or_enemy(q) || opp(q) >= own(q)) return;
    plan_add(p, q | promote_flag, promo_gain[kind_rook], plan_reason::silver_promote_ahead, 0, 0);
}

// ---- An enemy pawn in front of the rook --------------------------------------------------------

void plan_lance_drop_rook_file(int rook, int p) {
    if (!enemy_piece(p, kind_pawn) || view_rank(p) > 3 || own(p) != opp(p)) return;
    if (own_hand(kind_lance) < 1) return;
    // Only pawns in the enemy's hand: no piece of its own can be dropped in the lance's way.
    const int ei = plan_context.enemy_index;
    if (hand_total(ei) > hand_count(ei, kind_pawn)) return;
    int d = rook + fwd();
    if (!is_empty(d)) return;
    while (opp(d) > 0) {
        d += fwd();
        if (!is_empty(d)) return;
    }
    if (gen_attack_moves(p, plan_context.enemy_colour, 0) > 0) return;
    plan_add(own_slot(kind_lance), d, promo_gain[kind_rook], plan_reason::lance_drop_rook_file, 0,
             0);
}

void plan_pawn_drop_under_pawn(int, int p) {
    if (game_stage > 2 || own_hand(kind_pawn) < 1) return;
    if (!enemy_piece(p, kind_pawn) || view_rank(p) != 2) return;
    const int q = p + back();
    if (!is_empty(q) || opp(q) != 1) return;
    if (king_zone_attack_level(side_colour(), q) < 2) return;
    if (has_pawn_in_file(q, side_colour())) return;
    plan_add(own_slot(kind_pawn), q, promo_gain[kind_rook], plan_reason::pawn_drop_under_pawn, 0,
             0);
}

// ---- A piece between the rook and an own fourth-rank pawn --------------------------------------

void plan_rook_file_piece_escape(int, int p) {
    if (!is_own(p) || kind_of(cur_board[p]) == kind_lance) return;
    const int o = first_occupied(p + fwd(), fwd());
    if (!own_piece(o, kind_pawn) || view_rank(o) != 4) return;
    const int x = o + fwd();
    if (!empty_or_enemy(x)) return;
    if (opp(x) < 2) {
        if (dist(x, plan_context.enemy_king_sq) > 2 && !is_enemy(x + fwd())) return;
        const sq_list targets = targets_of(p);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (file_of(t) != file_of(p) && opp(t) == 0)
                plan_add(p, t, 15, plan_reason::rook_file_piece_escape, x, 0);
        }
    } else if (opp(x) == 2 && o == p + fwd() &&
               (own_piece(p, kind_gold) || own_piece(p, kind_silver))) {
        // The gold beside x is drawn out by the step to the square diagonally ahead of p.
        for (int g : {x + 10, x - 10}) {
            if (!enemy_piece(g, kind_gold)) continue;
            const int t = g + back();
            if (empty_or_enemy(t)) plan_add(p, t, 15, plan_reason::rook_file_piece_aside, x, 0);
        }
    }
}

// ---- Fifth-rank pawns --------------------------------------------------------------------------

void plan_capture_pawn_beyond_fifth(int a) {
    if (!own_piece(a, kind_pawn) || view_rank(a) != 5) return;
    const int t = a + 2 * fwd();
    if (!enemy_piece(t, kind_pawn) || own(t) == 0) return;
    const int king = plan_context.enemy_king_sq;
    const bool king_behind = is_board_square(king) && king == a + 3 * fwd();
    const bool takes = opp(t) == 1 || (opp(t) == 2 && king_behind &&
                                       (own_hand(kind_silver) >= 1 || own_hand(kind_gold) >= 1));
    if (!takes) return;
    const bool king_near = king_behind || (is_board_square(king) && king == a + 4 * fwd());
    const int from = own_first(t);
    plan_add(from, promoting_when_allowed(from, t), promo_gain[kind_pawn] + (king_near ? 5 : 0),
             plan_reason::capture_pawn_beyond_fifth, 0, 0);
}

void plan_pawn_push_exchange(int p, int q, int r) {
    if (opp(r) >= 2) return;
    plan_add(p, q, promo_gain[kind_rook], plan_reason::pawn_push_exchange, 0, 0);
}

void plan_edge_pawn_exchange(int p) {
    // As sente sees the board: the pawn in front of the rook on 24 (84), an enemy gold on the
    // edge file beside the square ahead of it guarding the enemy edge pawn; the own edge pawn
    // pushes into the exchange.
    struct shape {
        int front, ahead, gold, enemy_pawn, push_to, pawn;
    };
    static constexpr shape shapes[] = {{24, 23, 13, 14, 15, 16}, {84, 83, 93, 94, 95, 96}};
    for (const shape& s : shapes) {
        if (at(p) != s.front) continue;
        const int ahead = at(s.ahead), to = at(s.push_to);
        const int pawn = at(s.pawn);
        if (own(ahead) != opp(ahead) || !enemy_piece(at(s.gold), kind_gold)) return;
        if (!enemy_piece(at(s.enemy_pawn), kind_pawn) || !own_piece(pawn, kind_pawn)) return;
        if (!empty_or_enemy(to)) return;
        plan_add(pawn, to, promo_gain[kind_pawn], plan_reason::edge_pawn_exchange, 0, 0);
    }
}

void plan_pawn_front_gold_drop(int p) {
    if (view_rank(p) > 4) return;
    const int f = p + fwd();
    if (!is_empty(f) || opp(p) > own(p)) return;
    if (game_stage > 1 && dist(f, plan_context.enemy_king_sq) > 4) return;
    for (int kind : {kind_gold, kind_silver, kind_bishop})
        if (own_hand(kind) > 0)
            plan_add(own_slot(kind), f, 10, plan_reason::pawn_front_gold_drop, 0, 0);
}

}  // namespace quendo
