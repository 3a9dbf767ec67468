// Exchange and safety tests and the adders built on them.
#include "movegen/material_tests.h"

#include <cstdlib>

#include "movegen/attack_moves.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"

namespace quendo {

namespace {

// The mask keeps the low four bits of the code, so both sides' pieces read the same table entry.
int V(int code) {
    return piece_values.value[code & 0x0F];
}
int G(int code) {
    return piece_values.promo_gain[code & 0x0F];
}
int F(int square, int index) {
    return attack_map.free.count(square, index);
}
int first_free(int square, int index) {
    return attack_map.free.first(square, index);
}
// Wider than is_board_square: hand slots pass too, since a drop's `from` is read from cur_board
// like a square.
bool readable(int index) {
    return index >= 0 && index < board_bytes;
}

}  // namespace

// Exchange on the target by the free counts: the mover counts among its own side's attackers,
// and the opponent recaptures with its first (cheapest listed) attacker.
int exchange_gain(int from, int to) {
    refresh_cur_pointers();
    // The flag has to be read before target_of strips it from `to` on the next line.
    const bool promote = promotes(to);
    to = target_of(to);
    if (!readable(from) || !is_board_square(to)) return 0;
    const int piece = cur_board[from];
    const int k = side_index(owner_of(piece));
    const int o = 1 - k;
    const int captured = cur_board[to];
    const int opp = F(to, o), own = F(to, k);
    const int vp = V(piece);
    const int va = opp > 0 ? V(cur_board[first_free(to, o)]) : 0;
    // A dropped piece is not yet among the attackers in `own`, so equal counts still hold the
    // square and only opp > own loses it outright. With equal counts, a piece worth 10 met by a
    // recapturer worth 6 gives 6 - 10 = -4; the result for a drop is never above 0.
    if (is_drop_from(from)) {
        if (opp == 0) return 0;
        if (opp > own) return -vp;
        return vp > va ? va - vp : 0;
    }
    const int vc = V(captured);
    if (opp == 0) return vc + (promote ? G(piece) : 0);
    if (captured == empty_code) {
        // Here `own` includes the mover, which leaves its old square, so a tie already loses: with
        // one enemy and the mover alone, 1 >= 1 and nobody is left to take back.
        if (opp >= own) return -vp;
        if (vp > va) return va - vp;
        return promote ? G(piece) : 0;
    }
    if (opp >= own && vp > vc) return vc - vp;
    // Only the sign of net decides. A mover worth 9 taking 3, with a recapturer worth 4, returns 3
    // + 4 - 9 = -2; with a recapturer worth 7 net is 1 and the result is the captured 3, plus the
    // promotion gain if it promotes.
    const int net = vc + va - vp;
    if (net < 0) return net;
    return promote ? vc + G(piece) : vc;
}

// An occupied target answers 0. Where the enemy attacks, the drop needs at least as many own
// attackers as enemy ones, and the first enemy attacker must be worth no less than the dropped
// piece.
int is_safe_drop(int slot, int target) {
    refresh_cur_pointers();
    if (!readable(slot) || !is_board_square(target)) return 0;
    const int piece = cur_board[slot];
    const int k = side_index(owner_of(piece));
    const int o = 1 - k;
    if (cur_board[target] != empty_code) return 0;
    if (F(target, o) == 0) return 1;
    if (F(target, k) < F(target, o)) return 0;
    return V(cur_board[first_free(target, o)]) >= V(piece) ? 1 : 0;
}

int is_safe_move(int from, int to) {
    if (is_drop_from(from)) return is_safe_drop(from, target_of(to));
    refresh_cur_pointers();
    // The promotion flag is dropped here, so promoting and not promoting get the same verdict.
    to = target_of(to);
    if (!is_board_square(from) || !is_board_square(to)) return 0;
    return is_safe_board_move(from, to);
}

int is_safe_board_move(int from, int to) {
    const int piece = cur_board[from];
    const int captured = cur_board[to];
    const int k = side_index(owner_of(piece));
    const int o = 1 - k;
    int opp = F(to, o);
    const int own = F(to, k);
    int attacker = 0;
    if (opp == 0) {
        // With no enemy attacker, a count other than 1 means the square does not hang on the mover
        // alone, so the uncovered-line search below is skipped.
        if (own != 1) return 1;
        // The mover is the target's only guard: an enemy slider attacking the mover's square
        // along a line through the target reaches it once the mover has left.
        for (int i = 0; i < F(from, o); ++i) {
            const int x = attack_map.free.attacker(from, o, i);
            if (is_slider_code(cur_board[x]) && piece_can_reach(cur_board[x], x, to)) {
                attacker = x;
                break;
            }
        }
        if (attacker == 0) return 1;
        // The uncovered slider now counts as one recapturer: on an empty target the test below
        // sees 1 >= 1 and answers 0.
        opp = 1;
    } else {
        // A king cannot step onto an attacked square whatever it captures, so this comes before
        // the value tests.
        if (is_king(piece)) return 0;
        attacker = first_free(to, o);
    }
    const int va = V(cur_board[attacker]);
    if (captured == empty_code) {
        if (opp >= own) return 0;
        return V(piece) > va ? 0 : 1;
    }
    // Taking a piece of about the mover's rank or better is safe enough (codes, not values).
    if (kind_of(captured) > 1 && kind_of(captured) >= kind_of(piece) - 1) return 1;
    if (opp >= own && V(captured) < V(piece)) return 0;
    if (opp == 0) return 1;
    // Even with the numbers in its favour, the mover must be paid for by the captured piece and
    // the first recapturer: 9 taking 3 against a recapturer worth 4 fails (7 < 9), against one
    // worth 6 it passes.
    if (va + V(captured) < V(piece)) return 0;
    return 1;
}

int can_drop_pawn(int side_flag, int square) {
    refresh_cur_pointers();
    const int side = side_flag ? sente : gote;
    const int index = side_index(side);
    if (!is_board_square(square) || cur_board[square] != empty_code) return 0;
    if (hand_count(index, kind_pawn) == 0) return 0;
    const int pawn = make_piece(side, kind_pawn);
    if (!can_place_piece(pawn, square, side)) return 0;
    // The mate test comes last, so it is asked only about a pawn that is in hand and may stand on
    // the empty square.
    return is_pawn_drop_mate(hand_slot(index, kind_pawn), square) ? 0 : 1;
}

int add_safe_drop(int side, int q, int priority) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (!is_board_square(q) || cur_board[q] != empty_code) return 0;
    const int k = side_index(side);
    const int o = 1 - k;
    // Kinds are tried from pawn up to gold and the first that passes is added, so a pawn is
    // preferred to a gold.
    for (int kind = kind_pawn; kind <= kind_gold; ++kind) {
        if (hand_count(k, kind) == 0 || F(q, k) < F(q, o)) continue;
        const int code = make_piece(side, kind);
        if (!can_place_piece(code, q, side)) continue;
        const int slot = hand_slot(k, kind);
        // Only the pawn is ruled out by a drop mate; the loop goes on to the other kinds.
        if (kind == kind_pawn && is_pawn_drop_mate(slot, q)) continue;
        const bool guard = kind == kind_silver || kind == kind_gold;
        if (guard && F(q, o) > 0) {
            const int first = kind_of(cur_board[first_free(q, o)]);
            // A silver or gold dropped where a pawn takes it is lost; one that a lance takes
            // is only worth it near the enemy king in the later stages.
            if (first == kind_pawn) return 0;
            if (first == kind_lance && game_stage >= 2) {
                const int enemy_king = cur_piece_list[opponent_king_slot(side)];
                if (is_board_square(enemy_king) && std::abs(file_of(q) - file_of(enemy_king)) > 4)
                    return 0;
            }
        }
        // Pawn, lance and knight need no further test at any stage; a silver or gold does from
        // stage 2 on.
        if (game_stage < 2 || !guard) {
            movlist_add(slot, q, priority);
            return 1;
        }
        const int gote_king = cur_piece_list[gote_king_slot];
        if (is_board_square(gote_king) && distance_table[q][gote_king] <= 4) {
            movlist_add(slot, q, priority);
            return 1;
        }
    }
    return 0;
}

namespace {

// The entries of the attack-square list, copied: the adders' own tests must not be able to
// disturb the list they walk.
struct attack_entries {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

// The generator fills the shared attack_move_list and the sort reorders it in place, so the copy
// is taken last. Unsorted callers get the generator's order, which then decides which moves fit
// under their limit.
attack_entries collect(int square, int side, bool sorted) {
    attack_entries out;
    gen_attack_moves(square, side, 0);
    if (sorted) sort_attack_moves();
    out.count = attack_move_list.count;
    for (int i = 0; i < out.count; ++i) out.entry[i] = attack_move_list.entry[i];
    return out;
}

// The camp is the three ranks nearest the side: 7 and up for a non-zero side, 3 and down for zero.
bool rook_drop_into_own_camp(int from, int to, int side) {
    if (!is_drop_from(from) || kind_of(cur_board[from]) != kind_rook) return false;
    const int rank = rank_of(target_of(to));
    return side ? rank >= 7 : rank <= 3;
}

// `limit` counts moves added, not moves examined, and a `second` of 0 turns the reach filter off.
int add_safe(int square, int second, int side, int priority, int limit, bool rook_limit) {
    side = side ? sente : gote;
    const attack_entries list = collect(square, side, false);
    int added = 0, rook_drops = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        refresh_cur_pointers();
        if (second != 0) {
            const int piece = cur_board[from];
            // Reach is judged for the piece as it stands after the move, so a promoting move is
            // tested with its promoted code.
            const int moved = promotes(to) ? promote_code(piece) : piece;
            if (!piece_can_reach(moved, target_of(to), second)) continue;
        }
        const bool rook_drop = rook_drop_into_own_camp(from, to, side);
        // Skips just this drop, so later moves can still fill the limit. Only rook drops that were
        // added count toward the two.
        if (rook_limit && rook_drop && search_depth >= 3 && rook_drops >= 2) continue;
        if (threat_value(from, to) != 0 || !is_safe_move(from, to)) continue;
        movlist_add(from, to, priority);
        ++added;
        if (rook_drop) ++rook_drops;
    }
    return added;
}

}  // namespace

int add_gaining_moves_to(int square, int side, int base, int minimum, int limit) {
    const attack_entries list = collect(square, side ? sente : gote, true);
    int added = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const int from = list.entry[i].from, to = list.entry[i].to;
        // The two tests are separate, not summed: with a minimum of -20, a move conceding a threat
        // of 20 and losing 20 in the exchange still passes both.
        if (-threat_value(from, to) < minimum) continue;
        const int gain = exchange_gain(from, to);
        if (gain < minimum) continue;
        // The priority is floored at zero: base 30 with a gain of -50 gives 0, not -20.
        movlist_add(from, to, base + gain > 0 ? base + gain : 0);
        ++added;
    }
    return added;
}

// The limit equals the list's capacity, so it never cuts the walk short, and the rook-drop cap is
// off.
int add_all_safe_moves_to(int square, int side, int priority) {
    return add_safe(square, 0, side, priority, attack_move_capacity, false);
}

int add_safe_moves_to(int square, int side, int priority, int limit) {
    return add_safe(square, 0, side, priority, limit, true);
}

int add_safe_moves_to_attacking(int square, int second, int side, int priority, int limit) {
    // add_safe reads 0 as "no second square", so a square off the board is turned away here
    // instead of being passed on.
    if (!is_board_square(second)) return 0;
    return add_safe(square, second, side, priority, limit, true);
}

}  // namespace quendo
