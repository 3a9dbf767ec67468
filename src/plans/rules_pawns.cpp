// Pawn plans: attacks on knights and silvers, pawn pushes and pawn strikes.
#include "plans/rules_pawns.h"

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

using namespace plan_view;

// The square on the file at rank r as the side counts ranks (its own rank 9 at home).
int own_rank_square(int file, int rank) {
    // Files are the same for both sides and ranks are turned: file 3, rank 4 is 34 for sente and,
    // through 10 - 4, 36 for gote.
    return make_square(file, sente_side() ? rank : 10 - rank);
}

int value_of_kind(int kind) {
    return capture_value[kind & 0x0F];
}

// The enemy attackers of the square below its count, skipping the x-ray repeat of the entry
// just before (a slider behind an own piece lists that piece twice).
bool all_enemy_attackers_pay(int square, int minimum) {
    const int n = opp(square);
    for (int i = 0; i < n; ++i) {
        const int a = opp_attacker(square, i);
        if (i > 0 && a == opp_attacker(square, i - 1)) continue;
        if (threat_value(a, square) < minimum) return false;
    }
    return true;
}

// ---- plan_pawn_hits_guard ----------------------------------------------------------------

// The lance and knight moves of the side that attack n strongly (score 50 or more), kept from
// one gen_attack_moves call.
struct strong_attacks {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

void collect_lance_knight_attacks(int n, strong_attacks& out) {
    out.count = 0;
    // The generator leaves its moves in the shared attack_move_list, which its next call reuses,
    // so the matching entries are copied out. The copy is as large as that list and takes each
    // entry at most once, so it cannot overflow.
    gen_attack_moves(n, side_colour(), 0);
    for (int i = 0; i < attack_move_list.count; ++i) {
        const attack_move_entry& e = attack_move_list.entry[i];
        if (e.score < 50) continue;
        const int code = cur_board[e.from];
        if (!is_piece(code)) continue;
        const int kind = kind_of(code);
        if (kind == kind_lance || kind == kind_knight) out.entry[out.count++] = e;
    }
}

// n is an enemy knight or silver and f the square it faces. The method first settles whether a
// pawn can come to f, then goes through the squares n controls and adds plans for those that would
// be short of guards without n. The plans carry that square and n as extras.
void pawn_hits_guard_piece(int n) {
    const int code = cur_board[n];
    const bool knight = kind_of(code) == kind_knight;
    if (game_stage == 3 && knight && target::file_distance(n, enemy_king()) > 4 && own(n) > 0 &&
        opp(n) == 0)
        return;
    const int f = n + back();
    if (!is_board_square(f)) return;
    if (!is_empty(f) && !(is_enemy(f) && own_piece(f + back(), kind_pawn))) return;
    const int ec = opp(f);
    // A silver covers the square it faces, so ec == 1 means the silver alone guards f, and that
    // case goes on. Otherwise, where the enemy outnumbers the side on f, its attackers must each
    // have a threat value of at least 1 there.
    if (!(!knight && ec == 1) && own(f) < ec && !all_enemy_attackers_pay(f, 1)) return;
    const bool shallow = !knight && cur_ply <= 1 && game_stage <= 1;
    bool drop = false, push = false;
    // Drop and push exclude each other, since an own pawn behind f makes a second one on the file
    // illegal. With neither, a silver near the root still goes on, for the lance and knight moves
    // at the end of the loop.
    if (own_hand(kind_pawn) > 0 && !has_pawn_in_file(f, side_colour()))
        drop = true;
    else if (own_piece(f + back(), kind_pawn))
        push = true;
    else if (!shallow)
        return;

    sq_list guarded;
    piece_control(n, guarded);
    strong_attacks attacks;
    bool attacks_read = false;
    for (int gi = 0; gi < guarded.count; ++gi) {
        const int g = guarded.square[gi];
        if (is_own(g)) continue;
        if (game_stage == 3 && is_empty(g)) continue;
        // Equal counts are the turning point: with one attacker and one guard, taking n away
        // leaves 1 against 0.
        if (own(g) != opp(g)) {
            // A square the silver alone guards counts when an own bishop behind the silver
            // would take over the attack once the silver is driven off.
            const int dir = line_step_between(n, g);
            // The bishop or horse must be the first listed attacker of n and share a diagonal with
            // g, as a bishop on 77, a silver on 44 and g on 33 do. Steps of 1 and -1 run along the
            // file and are ruled out.
            const int behind = own_first(n);
            const int bk = kind_at(behind);
            if (knight || opp(g) != 1 || own(g) != 0 || dir == 1 || dir == -1 || dir == 0 ||
                (bk != kind_bishop && bk != kind_horse) || line_step_between(behind, n) != dir)
                continue;
        }
        if (push && g == f) continue;
        int val = value_of_kind(kind_at(g)) - 1;
        bool promotes = false;
        if (is_empty(g) || kind_at(g) == kind_pawn) {
            const int a = own_first(g);
            if (is_board_square(a) && promotion_status_at(a, g) != 0) {
                promotes = true;
                const int ac = cur_board[a];
                val += promo_gain[kind_of(ac)];
                // An enemy pawn directly ahead of the knight is attacking it, so the jump also
                // rescues the knight and its value is added.
                if (kind_of(ac) == kind_knight && enemy_piece(a + fwd(), kind_pawn))
                    val += value_of_kind(kind_knight);
            }
        }
        if (promotes ? val < 0 : val <= 0) continue;
        if (game_stage == 3 && val <= 1) continue;
        if (push) {
            bool g_defends_f = false;
            for (int i = 0; i < ec; ++i)
                if (opp_attacker(f, i) == g) g_defends_f = true;
            // The pawn is itself counted in own(f). With a count of 1 nothing backs it once it
            // stands on f, and a piece on g that covers f could simply take it, so that push is
            // left out.
            if (!(own(f) <= 1 && g_defends_f)) {
                const int from = f + back();
                plan_add(from, promotion_status_at(from, f) != 0 ? promote_to(f) : f, val,
                         plan_reason::pawn_hits_guard_push, g, n);
            }
        }
        if (drop) plan_add(own_slot(kind_pawn), f, val, plan_reason::pawn_hits_guard_drop, g, n);
        // The lance and knight moves are collected at the first square that qualifies and reused
        // for later ones. They go in under the push reason, worth a pawn more than the pawn plan
        // for the same square.
        if (shallow) {
            if (!attacks_read) {
                collect_lance_knight_attacks(n, attacks);
                attacks_read = true;
            }
            for (int i = 0; i < attacks.count; ++i)
                plan_add(attacks.entry[i].from, attacks.entry[i].to, val + value_of_kind(kind_pawn),
                         plan_reason::pawn_hits_guard_push, g, n);
        }
    }
}

// ---- plan_attack_knight ------------------------------------------------------------------

void attack_knight_at(int n, int quick) {
    if (opp(n) == 0 && own(n) > 0) return;
    if (game_stage == 3 && target::file_distance(n, enemy_king()) > 4 && hand_has_knight_and_more())
        return;
    // f is the square the knight faces, f2 and f3 the next two toward the side: for sente against
    // a knight on 33 they are 34, 35 and 36.
    const int f = n + back(), f2 = f + back(), f3 = f2 + back();
    if (!is_board_square(f)) return;
    const int oc = own(f), ec = opp(f);
    if (ec > oc) {
        if (ec >= 3) return;
        if (!all_enemy_attackers_pay(f, 2)) return;
    }

    // At most one of these gets set. mode 1 drops a pawn on f and mode 2 pushes it there from f2;
    // step 1 pushes from f3 to f2 and step 2 drops on f2, both against an enemy pawn on f. hit
    // means an own piece stands on f and has to leave before a pawn can be dropped.
    int mode = 0, step = 0;
    bool hit = false;
    const int pawns = own_hand(kind_pawn);
    const int fk = kind_at(f);
    if (is_empty(f)) {
        if (pawns > 0 && !has_pawn_in_file(f, side_colour())) {
            mode = 1;
        } else if (own_piece(f2, kind_pawn)) {
            // oc includes the pawn on f2, which no longer covers f once it stands there, so a
            // strict lead is needed: 2 against 1 becomes 1 against 1.
            if (ec < oc) {
                mode = 2;
            } else if (ec == oc && hand_count(plan_context.side_index, kind_knight) > 0 &&
                       pawns > 0) {
                // A knight dropped on a square attacking f would back the push.
                for (int jump : {12 * back(), -8 * back()}) {
                    // Both jumps lead two ranks back and one file aside: with f on 34 for sente, k
                    // is 46 and then 26. An enemy attacker of k could remove the knight, so such a
                    // square does not count.
                    const int k = step_from(f, jump);
                    if (is_empty(k) && opp(k) == 0) mode = 2;
                }
            }
        }
    } else if (is_enemy(f) && own_piece(f2, kind_pawn)) {
        if (ec < oc) mode = 2;
    } else if (fk == kind_pawn && is_empty(f2)) {
        // If the enemy pawn takes on f2, f is free for a second pawn. The push therefore needs one
        // pawn in hand and the drop two. An own pawn on f also gets this far but sets nothing, as
        // it rules out another on the file.
        if (pawns > 0 && own_piece(f3, kind_pawn) && opp(f2) <= own(f2))
            step = 1;
        else if (pawns >= 2 && opp(f2) <= own(f2) + 1 && !has_pawn_in_file(f2, side_colour()))
            step = 2;
    } else if (is_own(f) && fk != kind_pawn) {
        hit = pawns > 0 && !has_pawn_in_file(f, side_colour());
    }

    const int pawn_gain = promo_gain[kind_pawn];
    const int pawn_value = value_of_kind(kind_pawn);
    // From stage 2 on, the attacks on f for promotion gain need a king zone attack level above 1.
    // The trades through f2 and the trapped-knight plans further down do not ask for it.
    const bool zone_ok = game_stage < 2 || king_zone_attack_level(side_colour(), n) > 1;
    if (opp(n) <= own(n) && in_promotion_zone(side_colour(), n)) {
        if (mode == 1) {
            if (zone_ok)
                plan_add(own_slot(kind_pawn), f, pawn_gain, plan_reason::knight_pawn_attack, 0, 0);
        } else if (mode == 2) {
            if (zone_ok) plan_add(f2, f, pawn_gain, plan_reason::knight_pawn_attack, 0, 0);
        } else if (step != 0) {
            const int score =
                pawn_gain - pawn_value + (target::distance(n, enemy_king()) <= 2 ? 10 : 0);
            if (step == 1) plan_add(f3, f2, score, plan_reason::knight_pawn_trade, 0, 0);
            if (step == 2)
                plan_add(own_slot(kind_pawn), f2, score, plan_reason::knight_pawn_trade, 0, 0);
        }
    }
    // This cannot repeat the plans above, which need opp(n) <= own(n), while here it is 1 against
    // 0. The lance, rook or dragon behind the pawn supports it on f.
    if (opp(n) == 1 && own(n) == 0 && mode == 2) {
        const int k = kind_at(own_first(f2));
        if ((k == kind_lance || k == kind_rook || k == kind_dragon) && zone_ok)
            plan_add(f2, f, pawn_gain, plan_reason::knight_pawn_attack, 0, 0);
    }

    // Trap test: the knight is done when it can take a knight or better, or reach a square
    // the examined side neither closes with a pawn nor out-covers.
    sq_list targets;
    // Getting through the loop without a return means the knight is trapped, also when it has no
    // targets. The knight itself counts in opp(t), so a single cover by the side closes a square
    // no other enemy piece supports: 1 > 1 fails.
    piece_targets(n, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (kind_at(t) >= kind_knight) return;
        if (own_piece(own_first(t), kind_pawn)) continue;
        if (opp(t) > own(t)) return;
    }

    // The pawn is charged as the price of the knight. A move already added above for its promotion
    // gain goes in again here under its own reason and value.
    const int trapped = value_of_kind(kind_knight) - pawn_value;
    if (mode == 1) {
        plan_add(own_slot(kind_pawn), f, trapped, plan_reason::knight_flight_attack, 0, 0);
    } else if (mode == 2) {
        plan_add(f2, f, trapped, plan_reason::knight_flight_attack, 0, 0);
    } else if (step != 0 && search_depth < 4 && view_rank(n) <= 4) {
        const int score = value_of_kind(kind_knight) - 2 * pawn_value;
        if (step == 1) plan_add(f3, f2, score, plan_reason::knight_pawn_trade, 0, 0);
        if (step == 2)
            plan_add(own_slot(kind_pawn), f2, score, plan_reason::knight_pawn_trade, 0, 0);
    } else if (hit && !(game_stage == 3 && quick > 0)) {
        // The own piece in front of the knight steps away so that a pawn can be dropped there;
        // a bishop or silver must not leave an empty square behind it that only it guards.
        const int fc = cur_board[f];
        if (kind_of(fc) == kind_bishop || kind_of(fc) == kind_silver) {
            for (int behind : {f + back() + 10, f + back() - 10})
                if (is_empty(behind) && own(behind) == 1 && own_first(behind) == f) return;
        }
        sq_list moves;
        move_targets(f, side_colour(), moves);
        for (int i = 0; i < moves.count; ++i) {
            const int m = moves.square[i];
            if (m == n) continue;
            if (is_safe_move(f, m) && threat_value(f, m) <= 2)
                plan_add(f, m, trapped, plan_reason::trapped_knight_move, 0, 0);
        }
    }
}

}  // namespace

int hand_has_knight_and_more() {
    const int si = plan_context.side_index;
    const int knights = hand_count(si, kind_knight);
    return knights > 0 && knights + hand_count(si, kind_silver) + hand_count(si, kind_gold) >= 3
               ? 1
               : 0;
}

void plan_pawn_hits_guard() {
    if (exchange_rich) return;
    refresh_cur_pointers();
    // The slot number does not settle what stands there: the piece may be off the board, promoted
    // or on the other side, so square, side and kind are checked again.
    for (int slot = 23; slot <= 30; ++slot) {
        const int n = cur_piece_list[slot];
        if (!is_board_square(n)) continue;
        const int code = cur_board[n];
        if (!is_enemy(n) || (kind_of(code) != kind_knight && kind_of(code) != kind_silver))
            continue;
        pawn_hits_guard_piece(n);
    }
}

void plan_attack_knight(int quick) {
    if (exchange_rich) return;
    refresh_cur_pointers();
    for (int slot = 23; slot <= 26; ++slot) {
        const int n = cur_piece_list[slot];
        if (!is_board_square(n) || cur_board[n] != make_piece(enemy_colour(), kind_knight))
            continue;
        attack_knight_at(n, quick);
    }
}

void plan_pawn_push_at_piece() {
    if (best_gain >= 30 || search_depth > 5 || (game_stage == 3 && search_depth > 3)) return;
    refresh_cur_pointers();
    for (int file = 1; file <= 9; ++file) {
        const int i = make_square(file, 5);
        if (!own_piece(i, kind_pawn)) continue;
        const int t = i + fwd(), x = t + fwd();
        // The pawn itself is one attacker of t, so a count of 2 means something else is behind the
        // advance. For sente a pawn on 35 steps to 34 and then attacks 33.
        if (own(t) < 2 || !(is_empty(t) || is_enemy(t))) continue;
        if (!is_enemy(x) || kind_at(x) == kind_pawn) continue;
        plan_add(i, t, value_of_kind(kind_at(x)), plan_reason::pawn_push_at_piece, 0, 0);
    }
}

void plan_pawn_drop_strike() {
    refresh_cur_pointers();
    if (own_hand(kind_pawn) == 0 || best_gain >= 30 || search_depth > 5 ||
        (game_stage == 3 && search_depth > 3))
        return;
    for (int file = 1; file <= 9; ++file) {
        const int i = own_rank_square(file, 4);
        if (!is_empty(i)) continue;
        const int oc = own(i), ec = opp(i);
        // Being outnumbered is accepted if the side has cover on i and its first attacker is of a
        // lower kind than the enemy's first one.
        if (oc < ec && (oc == 0 || kind_at(own_first(i)) >= kind_at(opp_first(i)))) continue;
        if (ec > 0 && kind_at(opp_first(i)) == kind_pawn) continue;
        if (kind_at(i + 2 * fwd()) == kind_pawn) continue;
        if ((search_depth > 4 || game_stage == 3) && target::file_distance(i, enemy_king()) > 1)
            continue;
        // Both tests are rules of the game: no second unpromoted pawn on a file, and no mate by a
        // pawn drop.
        if (has_pawn_in_file(i, side_colour()) || is_pawn_drop_mate(own_slot(kind_pawn), i))
            continue;
        const int ahead = i + fwd();
        if (opp(ahead) == 0) continue;
        const int score = 3 + (is_enemy(ahead) ? base_value[kind_at(ahead)] : 0);
        plan_add(own_slot(kind_pawn), i, score, plan_reason::pawn_drop_strike, 0, 0);
    }
}

void plan_corner_pawn_push(int quick) {
    if (game_stage >= 2 && quick > 0) return;
    refresh_cur_pointers();
    // Sente looks at its far corners from rank 2 down, file 1 first; gote walks its own
    // lists, also file 1 first but from rank 6 up, so its order is not sente's mirrored.
    static const int sente_corners[2][3] = {{12, 13, 14}, {92, 93, 94}};
    static const int gote_corners[2][3] = {{16, 17, 18}, {96, 97, 98}};
    // The break below leaves just the inner loop, so a push found in one corner does not stop the
    // search of the other.
    const auto& corners = side_colour() ? sente_corners : gote_corners;
    for (const auto& corner : corners)
        for (int s : corner)
            if (corner_pawn_push(s, back())) break;
}

int corner_pawn_push(int s, int a) {
    refresh_cur_pointers();
    const int kind = kind_at(s);
    if (!is_enemy(s) || (kind != kind_bishop && kind != kind_knight)) return 0;
    if (opp(s + a) != 0) return 0;
    if (game_stage == 3 && kind == kind_knight && target::file_distance(s, enemy_king()) > 4 &&
        own(s) > 0 && opp(s) == 0)
        return 0;
    // The enemy pawn p is sought right in front of the piece, or one square farther near the root
    // before stage 3. For sente against a bishop on 13, p is 14, e is 15 and the plan is 16 to 15;
    // a bishop on 12 reaches the same push through the second look.
    int p = s + a;
    if (!enemy_piece(p, kind_pawn)) {
        p = s + 2 * a;
        if (!(cur_ply <= 4 && game_stage <= 2) || opp(p) != 0 || !enemy_piece(p, kind_pawn))
            return 0;
    }
    const int e = p + a;
    if (!is_empty(e) || opp(e) > own(e)) return 0;
    if (!own_piece(e + a, kind_pawn)) return 0;
    plan_add(e + a, e, 5, plan_reason::corner_pawn_push, 0, 0);
    return 1;
}

void plan_take_knight_guarded_pawn() {
    refresh_cur_pointers();
    for (int file = 1; file <= 9; ++file) {
        const int i = own_rank_square(file, 3);
        if (!enemy_piece(i, kind_pawn)) continue;
        if (own(i) != 1 || opp(i) != 1) continue;
        if (kind_at(opp_first(i)) != kind_knight) continue;
        // With no own pawn on the file, the captured pawn can be dropped behind the piece on i. A
        // pawn two squares back will do too, since it can step up to that same square; one
        // elsewhere on the file blocks the drop.
        if (has_pawn_in_file(i, side_colour()) && !own_piece(i + 2 * back(), kind_pawn)) continue;
        const int a = own_first(i);
        const int ak = kind_at(a);
        if (ak >= kind_bishop || (game_stage >= 2 && ak >= kind_silver)) continue;
        // The promotion gain of the capturing kind is taken off, so a capture by a pawn comes to
        // just a pawn's value.
        const int score = promo_gain[kind_pawn] - promo_gain[ak] + value_of_kind(kind_pawn);
        plan_add(a, i, score, plan_reason::take_knight_guarded_pawn, 0, 0);
        if (promotion_status_at(a, i) != 0)
            plan_add(a, promote_to(i), score, plan_reason::take_knight_guarded_pawn, 0, 0);
    }
}

void plan_pawn_hits_knight_guard() {
    if (game_stage == 3 && cur_ply > 3) return;
    refresh_cur_pointers();
    for (int file = 1; file <= 9; ++file) {
        const int i = own_rank_square(file, 4);
        if (!own_piece(i, kind_pawn)) continue;
        const int t = i + fwd();
        if (!(is_empty(t) || is_enemy(t))) continue;
        if (own_hand(kind_pawn) == 0 && !enemy_piece(t, kind_pawn)) continue;
        const int ec = opp(t), oc = own(t);
        if (ec < 1 || ec > oc || kind_at(opp_first(t)) != kind_knight) continue;
        // Against the knight alone the pawn must be the side's sole attacker. With two enemy
        // guards, two or more own attackers pass.
        if (ec == 1 && oc != 1) continue;
        if (own(i) == 0 && opp(i) != 0) continue;
        int score = promo_gain[kind_pawn] - value_of_kind(kind_pawn);
        if (is_enemy(t)) score += value_of_kind(kind_at(t));
        if (target::distance(t, enemy_king()) <= 1) score += 5;
        plan_add(i, promote_to(t), score, plan_reason::pawn_advance, 0, 0);
    }
}

void plan_pawn_advance_safe() {
    // This is read before the loop adds plans of its own, so a pawn accepted on file 2 does not
    // tighten the zone test for the later files.
    const bool had_plans = plan_list.count > 0;
    refresh_cur_pointers();
    for (int file = 2; file <= 8; ++file) {
        const int i = make_square(file, 5);
        if (!own_piece(i, kind_pawn)) continue;
        const int t1 = i + fwd(), t2 = t1 + fwd();
        if (!(is_empty(t1) || is_enemy(t1))) continue;
        if (opp(t1) > own(t1)) continue;
        if (opp(t1) > 0 && enemy_piece(opp_first(t1), kind_pawn)) continue;
        if (!(is_empty(t2) || is_enemy(t2))) continue;
        const int behind = kind_at(own_first(i));
        // A lance or rook behind the pawn backs it up the file: one more enemy guard is fine.
        const int slack = own(t1) > 0 && (behind == kind_lance || behind == kind_rook);
        // slack adds 1: with two enemy guards and one own attacker on t2, 2 > 2 fails and the pawn
        // stays in.
        if (opp(t2) > own(t2) + slack) continue;
        if ((own_best_gain > 2 || had_plans) && zone_attack_level(side_colour(), t2) <= 1) continue;
        // The pawn stops on t1 for now but is judged by its next step, so an enemy move attacking
        // t2 with a score of 50 or more rejects it. The call overwrites the shared
        // attack_move_list.
        gen_attack_moves(t2, enemy_colour(), 0);
        bool attacked = false;
        for (int k = 0; k < attack_move_list.count; ++k)
            if (attack_move_list.entry[k].score >= 50) attacked = true;
        if (attacked) continue;
        plan_add(i, t1, promo_gain[kind_pawn], plan_reason::pawn_advance, 0, 0);
    }
}

}  // namespace quendo
