/*
 * Adds candidate replies to a threat to the move list of the current node, using attack counts and
 * empty-line walks over the current position. The public generators are independent of one
 * another: each first asks threat_is_current and adds nothing when it says no, then passes moves
 * to add or a helper around it, with a priority equal to or derived from the caller's s. Those
 * that return a number compare the list count before and after, because add can turn a move down.
 * They read shared state such as attack_map, pin_list and threat_square, so they depend on these
 * describing the position on the board.
 */
#include "plans/target_counter.h"

#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/king_danger.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace {

bool is_diagonal_step(int d) {
    return d == 9 || d == -9 || d == 11 || d == -11;
}

// The kind of the piece a move moves: the board piece, or the piece in the hand slot.
int mover_code(int from) {
    // cur_board is indexed by hand slots as well as squares, so one lookup serves drops. Any other
    // value gives 0, which the caller filters out with is_piece.
    return is_board_square(from) ? piece_at(from) : (is_hand_slot(from) ? cur_board[from] : 0);
}

// Board moves of the piece on `from` to every destination in the list: the promoting form
// where promotion is possible, the plain one unless promotion is forced.
void add_moves_of(int from, const sq_list& destinations, int priority) {
    for (int i = 0; i < destinations.count; ++i) {
        const int to = destinations.square[i];
        // Status 0 gives the plain move only, 1 gives both forms with the promoting one added
        // first, and 2 gives the promoting form only.
        const int status = promotion_status_at(from, to);
        if (status > 0) add(from, to | promote_flag, priority);
        if (status < 2) add(from, to, priority);
    }
}

// A drop of the kind on the square when it is in hand and the square is empty, the enemy
// attacks it at most once and the side at least once.
void drop_if_held(int kind, int square, int side, int priority) {
    const int slot = hand_slot_of(side, kind);
    if (!slot || !is_board_square(square) || piece_at(square) != 0) return;
    // Both counts are taken before the drop, so the dropped piece is not part of its own support:
    // one enemy capture on the square can be answered by a piece already bearing on it.
    if (count(square, opponent_of(side)) > 1 || count(square, side) < 1) return;
    add(slot, square, priority);
}

}  // namespace

void gen_pin_attacker(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side)) return;
    const int enemy = opponent_of(side);
    const int enemy_king = king_square(enemy);
    const int capture_to = promotion_status_at(a, t) > 0 ? t | promote_flag : t;
    // A capture that checks must be answered; only a pin against the king still holds then.
    const int gives_check = move_gives_check(a, capture_to);
    // The step runs from T to A. Scanning in that direction would put the pinning squares between
    // A and T, so the loop leaves it out.
    const int attack_line = step_between(t, a);
    const bool lance_in_hand = hand_slot_of(side, kind_lance) != 0;
    constexpr int steps[8] = {-10, -11, -1, 9, 10, 11, 1, -9};

    for (int d : steps) {
        if (d == attack_line) continue;
        // Walks from A to the first occupied square in direction d; the pinning piece must then
        // stand on the opposite side, at A minus some multiple of d.
        int f = a + d;
        while (is_board_square(f) && piece_at(f) == 0) f += d;
        if (!is_board_square(f)) continue;
        const int fcode = piece_at(f);
        bool lance_mark = false;
        if (f != enemy_king) {
            if (owner_of(fcode) != enemy || gives_check) continue;
            const int defenders = count(f, enemy);
            // A piece guarded by A alone still counts as free when A, having captured on T, would
            // no longer reach it. If A could guard it from T as well, the capture would keep it
            // protected and the tie would be worth nothing.
            const bool free = defenders == 0 || (defenders == 1 && attacker(f, enemy, 0) == a &&
                                                 !piece_can_reach(piece_at(a), t, f));
            if (!free) {
                // A guarded piece normally ends this direction. The exception is a piece of a kind
                // above lance on a forward line with a lance in hand, where the lance can
                // profitably be exchanged for it.
                if (kind_of(fcode) > kind_lance && lance_in_hand && d == forward_step(side))
                    lance_mark = true;
                else
                    continue;
            }
        }
        // From stage 3 on, small gains are dropped: with s at 800, a piece valued below 100 is not
        // worth a pin.
        if (game_stage >= 3 && value(fcode) < s / 8) continue;
        // The priority grows with the piece behind A but never exceeds that of the threat: with s
        // at 300, a value of 50 gives 200 and a value of 100 gives 300, not 400.
        const int w = std::min(4 * value(fcode), s);
        const bool diagonal = is_diagonal_step(d);
        const int drop_kind = diagonal ? kind_bishop : kind_rook;
        const int own_first_of_a = attacker(a, side, 0);

        int q = a - d;
        for (; is_board_square(q) && piece_at(q) == 0; q -= d) {
            // An attacked square is skipped but the walk goes on, since a slider pins just as well
            // from further away.
            if (count(q, enemy) != 0) continue;
            if (lance_in_hand && (lance_mark || d == forward_step(side)) &&
                can_place_piece(make_piece(side, kind_lance), q, side))
                add(hand_slot_of(side, kind_lance), q, w);
            if (const int slot = hand_slot_of(side, drop_kind)) add(slot, q, w);
            const attack_cell own = attack_map.free.cell[q][side_index(side)];
            for (int j = 0; j < own.count; ++j) {
                const int u = own.from[j];
                const int uk = kind_of(piece_at(u));
                const bool line_piece = diagonal ? (uk == kind_bishop || uk == kind_horse)
                                                 : (uk == kind_rook || uk == kind_dragon);
                // The first listed attacker of A stays where it is, as it already bears on A. The
                // kind test keeps only pieces that slide along this line, so promoted sliders
                // count but their one-step moves do not.
                if (line_piece && u != own_first_of_a) add(u, q, w);
            }
        }
        // A piece of the side in the line: moving it opens the line of a slider behind it.
        if (!side_piece_at(q, side) || count(q, side) == 0) continue;
        const attack_cell own = attack_map.free.cell[q][side_index(side)];
        for (int j = 0; j < own.count; ++j) {
            const int p = own.from[j];
            const int pk = kind_of(piece_at(p));
            const bool line_piece = diagonal ? (pk == kind_bishop || pk == kind_horse)
                                             : (pk == kind_rook || pk == kind_dragon);
            // The slider must look along d through q; one that reaches q from another direction
            // would gain no line to A when q is vacated.
            if (!line_piece || step_between(p, q) != d) continue;
            sq_list destinations;
            move_targets(q, side, destinations);
            add_moves_of(q, destinations, w);
            // One slider behind is enough. The destinations depend only on q, so going on would
            // add the same moves again.
            break;
        }
    }
}

int gen_major_target_reply(int t, int s, int side) {
    if (!threat_is_current(0, t, side) || !side_piece_at(t, side)) return 0;
    // Everything this generator adds is a drop of one of these three kinds, so without them the
    // scan can be skipped.
    if (!hand_slot_of(side, kind_silver) && !hand_slot_of(side, kind_gold) &&
        !hand_slot_of(side, kind_bishop))
        return 0;
    const int kt = kind_at(t);
    const bool rook = kt == kind_rook || kt == kind_dragon;
    const bool bishop = kt == kind_bishop || kt == kind_horse;
    if (!rook && !bishop) return 0;
    const int enemy = opponent_of(side);
    const int k = king_square(enemy);
    if (!k) return 0;
    const int before = cur_movlist().count;
    const int orthogonal[4] = {-10, -1, 10, 1};
    const int diagonal[4] = {-11, 9, 11, -9};
    const int back = back_step(side);
    for (int d : rook ? orthogonal : diagonal) {
        int g = t + d;
        while (is_board_square(g) && piece_at(g) == 0) g += d;
        if (!side_piece_at(g, enemy)) continue;
        // F must be guarded, and by the king: the king is the last entry of its attackers.
        const int defenders = count(g, enemy);
        // This asks that the king be among the guards of g; other guards may stand before it in
        // the list.
        if (defenders == 0 || attacker(g, enemy, defenders - 1) != k) continue;
        const int fcode = piece_at(g);
        const int w = s + value(fcode);
        const int h = g + d;
        const bool adjacent = g == t + d;
        if (rook && adjacent && k == h) {
            // With the king sideways behind g, each drop checks it diagonally. From g + back a
            // silver or gold strikes diagonally forward; from g - back the strike is diagonally
            // backward, which a silver or bishop can make and a gold cannot.
            if (d == 10 || d == -10) {
                drop_if_held(kind_silver, g + back, side, w);
                drop_if_held(kind_gold, g + back, side, w);
                drop_if_held(kind_silver, g - back, side, w);
                drop_if_held(kind_bishop, g - back, side, w);
            } else if (d == forward_step(side)) {
                drop_if_held(kind_gold, g + 10, side, w);
                drop_if_held(kind_gold, g - 10, side, w);
            }
        }
        // Here the king stands beside h, the square behind g. A gold on h checks it sideways and
        // attacks g straight ahead.
        if (rook && adjacent && d == back && (k == h + 10 || k == h - 10)) {
            const int slot = hand_slot_of(side, kind_gold);
            // The added 1 is the gold itself: one supporting piece plus the gold is enough against
            // two enemy attackers.
            if (slot && is_board_square(h) && piece_at(h) == 0 &&
                count(h, side) + 1 >= count(h, enemy))
                add(slot, h, w);
        }
        if (bishop && adjacent && k == h) {
            drop_if_held(kind_silver, k + back, side, w);
            drop_if_held(kind_gold, k + back, side, w);
        }
        // Checks from the king's neighbours that pull the king off its guard of F.
        if (unpromoted_kind(fcode) == kind_pawn || unpromoted_kind(fcode) == kind_lance) continue;
        const int gain = promotion_status_at(t, g) > 0 ? promo_gain[piece_at(t) & 0x0F] : 0;
        constexpr int steps[8] = {-10, -11, -1, 9, 10, 11, 1, -9};
        for (int step : steps) {
            const int o = k + step;
            if (!is_board_square(o) || piece_at(o) != 0) continue;
            // Only the king may take on o, and nothing supports the drop, so it works purely as a
            // lure. If the king could still reach g from o, the lure would change nothing, hence
            // the next test.
            if (count(o, enemy) != 1 || attacker(o, enemy, 0) != k || count(o, side) != 0) continue;
            if (piece_can_reach(piece_at(k), o, g)) continue;
            for (int kind : {kind_silver, kind_gold, kind_bishop}) {
                const int slot = hand_slot_of(side, kind);
                if (!slot || !piece_can_reach(make_piece(side, kind), o, k)) continue;
                // The lured piece is given up, so its capture value is subtracted from what is
                // won. With value 500, s 300, capture value 900 and no promotion gain the result
                // is -100 and the drop is left out; a gain of 200 makes it 100.
                const int b = value(fcode) + s - capture_value[kind] + gain;
                if (b >= 0) add(slot, o, b);
            }
        }
    }
    return cur_movlist().count - before;
}

int gen_bishop_fork_drop(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side)) return 0;
    const int enemy = opponent_of(side);
    const int e = king_square(enemy);
    if (!e) return 0;
    const int before = cur_movlist().count;

    // The attacker stands right under the enemy king, as often attacked as defended: a pawn or
    // lance beside it steps forward and opens a bishop's diagonal onto it.
    const int rank = rank_of(oriented(side, a));
    if (rank >= 1 && rank <= 3 && a == e - forward_step(side) &&
        count(a, side) == count(a, enemy)) {
        // These are two diagonal neighbours of A. The walk below continues outward on the same
        // diagonal, so a bishop or horse found there sees A as soon as the pawn or lance has
        // stepped off it.
        const int beside[2] = {side ? a + 11 : a - 11, side ? a - 9 : a + 9};
        for (int x : beside) {
            if (!side_piece_at(x, side)) continue;
            const int xk = kind_of(piece_at(x));
            if (xk != kind_pawn && xk != kind_lance) continue;
            const int ahead = x + forward_step(side);
            if (!is_board_square(ahead) || side_piece_at(ahead, side)) continue;
            const int away = x - a;
            int b = x + away;
            while (is_board_square(b) && piece_at(b) == 0) b += away;
            const int bk = kind_at(b);
            if (!side_piece_at(b, side) || (bk != kind_bishop && bk != kind_horse)) continue;
            add(x, promotion_status_at(x, ahead) > 0 ? ahead | promote_flag : ahead, s);
        }
    }

    const int slot = hand_slot_of(side, kind_bishop);
    // The fork is tried only when A is defended at least as often as it is attacked; with more
    // attackers than defenders, A can be dealt with by capturing it.
    if (!slot || count(a, enemy) < count(a, side)) return cur_movlist().count - before;
    const int fa = file_of(a), ra = rank_of(a), fe = file_of(e), re = rank_of(e);
    // A bishop attacks both only from where their diagonals cross: never when they share one,
    // and never across colours (the diagonals of squares of different colour do not meet).
    if (ra - fa == re - fe || ra + fa == re + fe || (ra + fa) % 2 != (re + fe) % 2)
        return cur_movlist().count - before;
    // Each row is {file, rank}, solved from one diagonal of A and the other of the king. With A on
    // file 5, rank 3 and the king on file 5, rank 1, the rows are {6, 2} and {4, 2}. The parity
    // test above makes the halves exact, but a crossing can still lie off the board, so each is
    // range checked.
    const int crossing[2][2] = {
        {((ra + fa) - (re - fe)) / 2, ((ra + fa) + (re - fe)) / 2},
        {((re + fe) - (ra - fa)) / 2, ((ra - fa) + (re + fe)) / 2},
    };
    for (const auto& fr : crossing) {
        if (fr[0] < 1 || fr[0] > 9 || fr[1] < 1 || fr[1] > 9) continue;
        const int x = make_square(fr[0], fr[1]);
        if (piece_at(x) != 0 || count(x, enemy) != 0) continue;
        const int bishop = make_piece(side, kind_bishop);
        // Geometry alone is not enough: the way to both the king and A has to be open.
        if (!piece_can_reach_clear(bishop, x, e) || !piece_can_reach_clear(bishop, x, a)) continue;
        add(slot, x, s);
    }
    return cur_movlist().count - before;
}

void gen_attack_attacker_defender(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side)) return;
    // The mask keeps the level within an eight-entry index. The generator is too broad to run at
    // greater depths.
    if (search_depth > full_width_depth[search_level & 7] + 1) return;
    const int enemy = opponent_of(side);
    if (count(a, enemy) != 1 || count(a, side) == 0) return;
    const int d = attacker(a, enemy, 0);
    const int dk = kind_of(piece_at(d));
    const int kt = kind_at(t);
    if (dk < (kt & 0x07) - 1) return;
    const int own_first_of_a = attacker(a, side, 0);
    const int t_value = value(piece_at(t));

    gen_attack_moves(d, side, 2);
    sort_attack_moves();
    // Copied: the threat tests below may refill the shared list.
    const attack_move_snapshot moves;
    int added = 0;
    for (int i = 0; i < moves.count && added < 5; ++i) {
        const int x = moves.entry[i].from;
        const int to = moves.entry[i].to;
        const int r = target_of(to);
        // Moving the first attacker of A would give up the pressure that makes removing its
        // defender useful, and a capture on A itself is not an attack on the defender.
        if (x == own_first_of_a || r == a) continue;
        const int mcode = mover_code(x);
        if (!is_piece(mcode)) continue;
        const int mk = kind_of(mcode);
        if (mk > dk || value(mcode) > value(piece_at(d))) continue;
        const int enemy_on_r = count(r, enemy);
        // The only enemy piece allowed to answer on r is the defender itself; taking there would
        // draw it from its post.
        if (enemy_on_r >= 2 || (enemy_on_r == 1 && attacker(r, enemy, 0) != d)) continue;
        if ((kt == kind_pawn || kt == kind_tokin) && is_major_kind(mk)) continue;
        const bool drop = !is_board_square(x);
        const int own_on_r = count(r, side);
        // A mover worth more than T must have support if the defender can take it. A board move is
        // already counted on r, so 1 means no support; a drop is not yet counted, so there 0 means
        // the same.
        if (t_value < value(mcode) && enemy_on_r > 0 &&
            ((!drop && own_on_r == 1) || (drop && own_on_r == 0)))
            continue;
        if (mk == dk && count(d, enemy) > count(d, side)) continue;
        if (enemy_on_r > 0 && drop && own_on_r == 0 && threat_value(d, r) == 0) continue;
        // Only accepted moves use up the limit of five.
        if (add(x, to, s)) ++added;
    }
}

namespace {

// Drops of the kind on the empty square where it may stand (a pawn never as a pawn-drop mate).
void drop_kind_on(int kind, int square, int side, int priority) {
    const int slot = hand_slot_of(side, kind);
    if (!slot || !can_place_piece(make_piece(side, kind), square, side)) return;
    if (kind == kind_pawn && is_pawn_drop_mate(slot, square)) return;
    add(slot, square, priority);
}

// The defender of T pinned to the own king: block the pinner's line so it moves again.
void free_pinned_defender(int t, int s, int side) {
    const int enemy = opponent_of(side);
    const int si = side_index(side);
    // The full map lists a defender of T while count finds none, which is how a pinned defender
    // shows itself. Only the first defender in the full map is looked up in the pin list.
    if (attack_map.full.count(t, si) == 0 || count(t, side) != 0) return;
    const pin_entry* pin = pin_list[si].find(attack_map.full.first(t, si));
    if (!pin) return;
    const int n = pin->pinner;
    const int d = step_between(n, pin->square);
    if (d == no_step) return;
    for (int q = n + d; is_board_square(q) && piece_at(q) == 0; q += d) {
        const int own = count(q, side);
        const int against = count(q, enemy);
        // When outnumbered on q, an unsupported block is useless. With some support, only a pawn
        // is risked, unless the first supporter is itself a pawn, in which case the wider choice
        // below applies.
        if (own < against) {
            if (own == 0) continue;
            if (kind_at(attacker(q, side, 0)) != kind_pawn) {
                drop_kind_on(kind_pawn, q, side, s);
                continue;
            }
        }
        const int cheapest_attacker = against ? value(piece_at(attacker(q, enemy, 0))) : 0;
        for (int k = kind_pawn; k <= kind_rook; ++k) {
            if (!hand_slot_of(side, k)) continue;
            // On this rank a lance has a single square ahead, just like a pawn, so the lance is
            // saved whenever a pawn can be dropped in the file.
            if (k == kind_lance && rank_of(oriented(side, q)) == 2 &&
                hand_slot_of(side, kind_pawn) && !has_pawn_in_file(q, side))
                continue;
            // A blocker must not be worth more than the first enemy piece able to take it. With no
            // enemy attacker, every kind held is tried.
            if (against && capture_value[k] > cheapest_attacker) continue;
            drop_kind_on(k, q, side, s);
        }
    }
}

// The first defender of T is tied by a single enemy slider whose line runs on through it:
// put something on that line.
void block_line_through_defender(int t, int s, int side) {
    const int enemy = opponent_of(side);
    if (count(t, side) == 0) return;
    const int d0 = attacker(t, side, 0);
    if (count(d0, enemy) != 1) return;
    const int l = attacker(d0, enemy, 0);
    if (threat_gain_line(d0, t, 0) == 0) return;
    // The step runs from the slider towards the defender. Anything but a one-square line or
    // diagonal step, such as a knight's attack, leaves no line to block.
    const int d = step_between(l, d0);
    if (d != 1 && d != -1 && d != 9 && d != -9 && d != 10 && d != -10 && d != 11 && d != -11)
        return;
    const auto try_square = [&](int q) {
        // The pawn may advance to q only when a second piece of the side covers the square it
        // arrives on.
        if (count(q, side) >= 2 && kind_at(attacker(q, side, 0)) == kind_pawn) {
            const int pawn = attacker(q, side, 0);
            add(pawn, promotion_status_at(pawn, q) > 0 ? q | promote_flag : q, s);
        }
        if (count(q, enemy) != 0 || count(q, side) == 0) return;
        // If the defender is the sole support of q and would lose sight of q after recapturing on
        // T, the dropped piece would be left hanging.
        if (count(q, side) == 1 && attacker(q, side, 0) == d0 &&
            !piece_can_reach(piece_at(d0), t, q))
            return;
        for (int k = kind_pawn; k <= kind_rook; ++k) drop_kind_on(k, q, side, s);
    };
    // Squares beyond the defender come first, then those between it and the slider. Both walks
    // stop at the first occupied square.
    for (int q = d0 + d; is_board_square(q) && piece_at(q) == 0; q += d) try_square(q);
    for (int q = d0 - d; is_board_square(q) && piece_at(q) == 0 && q != l; q -= d) try_square(q);
}

}  // namespace

int gen_discovered_counter(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side) || !side_piece_at(t, side)) return 0;
    const int before = cur_movlist().count;
    // At most one of these two calls can add moves: the first needs count(t, side) to be zero, the
    // second needs it to be above zero.
    free_pinned_defender(t, s, side);
    block_line_through_defender(t, s, side);
    return cur_movlist().count - before;
}

int gen_fork_reply(int a, int t, int s, int side) {
    // T's piece is not needed: a promotion threat onto an empty T is answered the same way.
    if (!threat_is_current(a, t, side) || count(t, side) == 0) return 0;
    const int defender = attacker(t, side, 0);
    if (threat_gain_direct(defender, t, 0) <= 0) return 0;
    // threat_square is shared state that goes with the threat_gain_direct call just made, so it is
    // copied before add_safe_moves_to runs.
    const int square = threat_square;
    if (!is_board_square(square)) return 0;
    const int before = cur_movlist().count;
    // The priority is forced into 0 to 254, so an s of 300 is passed as 254 and a negative one as
    // 0.
    add_safe_moves_to(square, side, std::clamp(s, 0, 254), 2);
    return cur_movlist().count - before;
}

int gen_knight_vs_pawn_push(int a, int t, int s, int side) {
    if (!threat_is_current(a, t, side) || piece_at(t) != 0) return 0;
    const int enemy = opponent_of(side);
    if (piece_at(a) != make_piece(enemy, kind_pawn)) return 0;
    const int before = cur_movlist().count;
    // The neighbours of T on the two adjacent files are tried, and each knight found has its own
    // allowance of moves.
    for (int k : {t + 10, t - 10}) {
        if (piece_at(k) != make_piece(side, kind_knight)) continue;
        sq_list destinations;
        move_targets(k, side, destinations);
        int added = 0;
        for (int i = 0; i < destinations.count; ++i) {
            // At ply 0 all destinations are considered; deeper, a knight stops after six that were
            // accepted.
            if (cur_ply > 0 && added >= 6) break;
            const int to = destinations.square[i];
            if (!is_safe_move(k, to)) continue;
            // The threat value of the move is taken off the priority: s 300 and a threat value of
            // 120 give 180, while a threat value above s drops the move.
            const int p = s - threat_value(k, to);
            if (p < 0) continue;
            const int grew = cur_movlist().count;
            add_promo(k, to, p);
            // add_promo may add more than one form, so the list count is compared and the
            // destination is counted once.
            if (cur_movlist().count > grew) ++added;
        }
    }
    return cur_movlist().count - before;
}

}  // namespace quendo
