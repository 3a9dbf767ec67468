// Attacks on lances, pawns, golds and rooks.
#include "plans/rules_piece_attacks.h"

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
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// The rules are written for sente: off() turns a sente offset into the side's own and at() a
// sente square into the side's (gote's board is sente's turned half a circle).
using namespace plan_view;

// The attacked piece is loose: the side attacks it and the enemy does not defend it.
bool hanging(int s) {
    return own(s) != 0 && opp(s) == 0;
}

int pv(int kind) {
    return capture_value[kind & 0x0F];
}
bool is_minor_attacker(int kind) {
    return kind == kind_pawn || kind == kind_lance || kind == kind_knight;
}
bool is_promoted_minor(int kind) {
    return kind == kind_tokin || kind == kind_promoted_lance || kind == kind_promoted_knight;
}
// The attacker on a may take or occupy x in these rules: a pawn, lance or knight whose move
// to x enters the promotion zone, or a piece promoted from one.
bool minor_reaches(int a, int x) {
    const int k = kind_at(a);
    return (is_minor_attacker(k) && view_rank(x) <= 3) || is_promoted_minor(k);
}
int promoting_if_allowed(int from, int to) {
    return promotion_status_at(from, to) != 0 ? promote_to(to) : to;
}

// The square of the enemy piece in a piece-list slot when it is that unpromoted kind.
int enemy_piece_in_slot(int slot, int kind) {
    // 0 is no board square, so callers read it as a slot without the wanted piece: off the board,
    // promoted or on the other side.
    const int s = cur_piece_list[slot];
    return is_board_square(s) && enemy_piece(s, kind) ? s : 0;
}

}  // namespace

int hand_has_many_pieces() {
    const int lances = own_hand(kind_lance);
    // A lance is required and counts toward the three: 1 lance, 1 silver and 1 gold give 1, two
    // lances and nothing else give 0.
    return lances > 0 && lances + own_hand(kind_silver) + own_hand(kind_gold) > 2 ? 1 : 0;
}

// ---- Lances and the pawns in front of them ------------------------------------------------

void plan_lance_pawn_front() {
    refresh_cur_pointers();
    if (own_hand(kind_pawn) < 1) return;
    for (int slot = 19; slot <= 22; ++slot) {
        const int l = enemy_piece_in_slot(slot, kind_lance);
        if (!l || hanging(l)) continue;
        // The walk goes from the lance toward the side: a is in front of it, c is the first
        // occupied square from b on and must hold an enemy pawn, and d is two squares past c. For
        // sente against a lance on 11 and a pawn on 13, a is 12, b and c are 13, and the plan
        // pushes 15 to 14.
        const int a = l + back();
        if (!is_empty(a)) continue;
        if (game_stage > 2 && target::file_distance(l, placed_enemy_king()) > 5) continue;
        const int b = a + back();
        int c = b;
        while (is_empty(c)) c += back();
        if (!enemy_piece(c, kind_pawn) || !is_empty(c + back())) continue;
        const int d = c + 2 * back();
        if (!own_piece(d, kind_pawn)) continue;
        int extra = 0;
        // The lance itself covers a, so a count of 1 means no other enemy piece does. The second
        // choice, one square farther from the lance, needs two pawns in hand.
        if (opp(a) == 1 && own(a) != 0)
            extra = a;
        else if (own_hand(kind_pawn) >= 2 && (b == c || is_empty(b)) && opp(b) == 1 && own(b) != 0)
            extra = b;
        if (extra) plan_add(d, d + fwd(), 10, plan_reason::lance_pawn_front, extra, 0);
    }
}

// The lance takes the pawn, the enemy lance as its one defender may retake, and the rook or dragon
// behind the own lance can take back in turn. The counts are list entries, not pieces.
void plan_lance_battery_takes_pawn() {
    refresh_cur_pointers();
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = enemy_piece_in_slot(slot, kind_pawn);
        if (!p || opp(p) != 1 || !enemy_piece(opp_attacker(p, 0), kind_lance)) continue;
        const int n = own(p);
        if (n < 2) continue;
        const int lance = own_attacker(p, 0);
        if (!own_piece(lance, kind_lance)) continue;
        // A slider behind the lance lists the lance a second time (third when another
        // attacker came between in the list).
        if (own_attacker(p, 1) != lance && !(n == 3 && own_attacker(p, 2) == lance)) continue;
        const int behind = own(lance);
        const int first = kind_at(own_attacker(lance, 0));
        const int second = kind_at(own_attacker(lance, 1));
        const bool backed = (behind >= 1 && (first == kind_rook || first == kind_dragon)) ||
                            (behind == 2 && (second == kind_rook || second == kind_dragon));
        if (backed) plan_add(lance, p, 10, plan_reason::lance_battery_takes_pawn, 0, 0);
    }
}

void plan_pawn_at_lance_pawn() {
    refresh_cur_pointers();
    if (exchange_rich != 0 || own_hand(kind_pawn) < 1) return;
    const int score = pv(kind_lance) - pv(kind_pawn);
    for (int slot = 19; slot <= 22; ++slot) {
        const int l = enemy_piece_in_slot(slot, kind_lance);
        if (!l || view_rank(l) > 2 || hanging(l)) continue;
        if (!(game_stage <= 2 || target::file_distance(l, placed_enemy_king()) <= 4 ||
              hand_has_many_pieces() == 0))
            continue;
        // For sente against a lance on 11, a is 12, b is 13 and c is 14. The pawn on a covers b,
        // so opp(b) is at least 1. A pawn pushed from c is already counted in own(b); a dropped
        // one is not, and the drop test adds 1.
        const int a = l + back();
        if (!enemy_piece(a, kind_pawn) || opp(a) > own(a)) continue;
        const int b = a + back();
        if (!is_empty(b)) continue;
        const int c = b + back();
        if (own_piece(c, kind_pawn) && opp(b) <= own(b))
            plan_add(c, promoting_if_allowed(c, b), score, plan_reason::pawn_at_lance_pawn, 0, 0);
        else if (own_hand(kind_pawn) >= 2 && own(b) + 1 >= opp(b) &&
                 !has_pawn_in_file(b, side_colour()))
            plan_add(own_slot(kind_pawn), b, score, plan_reason::pawn_at_lance_pawn, 0, 0);
    }
}

void plan_lance_takes_third_rank_pawn() {
    if (cur_ply > 3) return;
    refresh_cur_pointers();
    for (int file = 1; file <= 9; ++file) {
        const int j = at(make_square(file, 3));
        if (!enemy_piece(j, kind_pawn)) continue;
        // The order of the entries matters: knight first, king second. On the side's part, two
        // entries naming the same lance stand for a slider lined up behind it, which can retake on
        // j after the lance is lost.
        if (opp(j) != 2 || !enemy_piece(opp_attacker(j, 0), kind_knight) ||
            !enemy_piece(opp_attacker(j, 1), kind_king))
            continue;
        const int lance = own_attacker(j, 0);
        if (own(j) != 2 || !own_piece(lance, kind_lance) || own_attacker(j, 1) != lance) continue;
        plan_add(lance, promote_to(j), pv(kind_knight) - pv(kind_lance) + 5,
                 plan_reason::lance_takes_third_rank_pawn, 0, 0);
    }
}

// ---- Knight forks ---------------------------------------------------------------------------

void plan_knight_fork_drop(int q) {
    refresh_cur_pointers();
    if (!is_empty(q) || opp(q) != 1) return;
    // These are the two squares a knight on q attacks: for sente, 45 leads to 33 and 53. The
    // caller must have made sure that a knight is in hand, as nothing here checks it.
    const int x = step_from(q, off(-12)), y = step_from(q, off(8));
    if (!is_enemy(x) || !is_enemy(y)) return;
    const int kx = kind_at(x), ky = kind_at(y);
    if (kx < kind_silver || ky < kind_silver) return;
    const int smaller = pv(kx) < pv(ky) ? pv(kx) : pv(ky);
    // The guard takes the dropped knight and is retaken by the own knight that covers q, so its
    // value comes in and two knights are written off. Of the forked pieces the smaller counts,
    // since the enemy can move the larger away.
    const int score = pv(kind_at(opp_attacker(q, 0))) - 2 * pv(kind_knight) + 15 + smaller;
    plan_add(own_slot(kind_knight), q, score, plan_reason::knight_fork_drop, x, y);
}

void plan_knight_fork_hub() {
    refresh_cur_pointers();
    if (own_hand(kind_knight) < 1) return;
    for (int slot = 23; slot <= 26; ++slot) {
        const int k = cur_piece_list[slot];
        // From the side's fifth rank, q is on rank 3 and the forked squares are on rank 1, so a
        // knight farther forward has nothing to fork this way. For sente a knight on 57 gives 45
        // and 65.
        if (!is_board_square(k) || !own_piece(k, kind_knight) || view_rank(k) < 5) continue;
        for (int jump : {-12, 8}) {
            const int q = step_from(k, off(jump));
            if (q) plan_knight_fork_drop(q);
        }
    }
}

// ---- Golds ----------------------------------------------------------------------------------

namespace {

int gold_base(int g) {
    return pv(kind_gold) + (target::distance(placed_enemy_king(), g) <= 2 ? 5 : 0);
}

// Looks for a pawn, lance or knight, or a piece promoted from one, that can settle beside the gold
// and attack it sideways. The diagonal rule runs first on the same target list; then one pass
// finds both the candidate square and the gold's safe ways out, which decide whether the plan is
// worth adding.
void gold_attack_at(int g) {
    sq_list targets;
    move_targets(g, enemy_colour(), targets);
    gold_attack_diagonal(g, targets);

    int cand = 0, cand_from = 0, escapes = 0, last_escape = 0;
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        const int d = u - g;
        // The mover is itself counted in own(u), so it takes a strict lead to leave it backed: 2
        // against 1 becomes 1 against 1.
        if ((d == 10 || d == -10) && opp(u) < own(u) && minor_reaches(own_attacker(u, 0), u)) {
            if (!is_empty(u)) continue;  // an own piece beside the gold stays
            cand = u;
            cand_from = own_attacker(u, 0);
        }
        if (u == g + fwd() || !is_safe_move(g, u)) continue;
        const int k = kind_at(u);
        // A safe step straight toward the side, or a safe capture of its gold or a major piece,
        // ends the rule at once. The gold's two forward diagonals are merely counted, and its
        // straight retreat was skipped above.
        if (u == g + back() || (is_own(u) && (k == kind_gold || target::is_major_kind(k)))) return;
        if (u == g + off(-9) || u == g + off(11)) {
            ++escapes;
            last_escape = u;
        }
    }
    if (!cand) return;
    // One forward diagonal may stay open if it lies on the candidate's file: for sente attacking a
    // gold on 52 from 42, that is 43.
    if (escapes != 0 && !(escapes == 1 && file_of(last_escape) == file_of(cand))) return;
    const int kind = kind_at(cand_from);
    // minor_reaches lets an unpromoted mover through on the first three ranks alone, so the
    // promotion needs no further check.
    plan_add(cand_from, is_minor_attacker(kind) ? promote_to(cand) : cand, gold_base(g) - pv(kind),
             plan_reason::gold_attack, g, 0);
}

}  // namespace

void plan_gold_attack_diag(int g, int x) {
    refresh_cur_pointers();
    if (!is_empty(x) && !is_enemy(x)) return;
    if (own(x) <= opp(x)) return;
    const int a = own_attacker(x, 0);
    if (!minor_reaches(a, x)) return;
    const int kind = kind_at(a);
    plan_add(a, is_minor_attacker(kind) ? promote_to(x) : x,
             pv(kind_at(x)) + gold_base(g) - pv(kind), plan_reason::gold_attack, g, 0);
}

void gold_attack_diagonal(int g, const sq_list& targets) {
    refresh_cur_pointers();
    for (int i = 0; i < targets.count; ++i) {
        const int u = targets.square[i];
        // One safe target other than the step straight toward the side gives the rule up. A gold
        // without targets goes on to both squares below.
        if (u != g + back() && is_safe_move(g, u)) return;
    }
    // The second square is a knight's jump behind the gold, as the rule has always read it.
    plan_gold_attack_diag(g, g + off(-9));
    plan_gold_attack_diag(g, g + off(12));
}

void plan_gold_attack() {
    refresh_cur_pointers();
    for (int slot = 31; slot <= 34; ++slot) {
        const int g = enemy_piece_in_slot(slot, kind_gold);
        if (g) gold_attack_at(g);
    }
}

// ---- Bishops --------------------------------------------------------------------------------

void plan_trapped_bishop_gold_capture() {
    refresh_cur_pointers();
    for (int slot = 35; slot <= 36; ++slot) {
        const int bishop = enemy_piece_in_slot(slot, kind_bishop);
        if (!bishop || bishop != at(28) || !is_empty(at(18))) continue;
        // For sente, 17, 37 and 39 are three of the four diagonal neighbours of a bishop on 28.
        // The side has to cover them, and 37 has to be occupied.
        if (own(at(17)) == 0 || own(at(39)) == 0 || own(at(37)) == 0 || is_empty(at(37))) continue;
        for (int gs = 31; gs <= 34; ++gs) {
            const int gold = enemy_piece_in_slot(gs, kind_gold);
            if (!gold || own(gold) == 0) continue;
            const int a = own_attacker(gold, 0);
            // The bishop is counted as won along with the gold, although this move captures just
            // the gold. The break then keeps it to one gold per bishop.
            plan_add(a, promoting_if_allowed(a, gold),
                     pv(kind_bishop) - pv(kind_at(a)) + pv(kind_gold),
                     plan_reason::trapped_bishop_gold_capture, 0, 0);
            break;
        }
    }
}

// ---- Rooks ----------------------------------------------------------------------------------

namespace {

// The guard of q is a gold or the rook itself; via is the square between the rook and q.
void rook_diag_guard(int via, int q) {
    // via is one diagonal step from the rook and q the next on the same line. A silver or bishop
    // dropped on via attacks both squares, so once the guard has retaken on q, the drop forks it
    // and the rook.
    if (!is_board_square(q) || !is_enemy(q) || own(q) == 0) return;
    const int guard = opp_attacker(q, 0);
    if (opp(q) != 1 || !(enemy_piece(guard, kind_gold) || enemy_piece(guard, kind_rook))) return;
    // A guard standing on via leaves it by retaking on q. via needs its own test at the edge: for
    // sente a rook on 19 gives q as 41, a real square, but via as 30, which is none.
    if (!(is_empty(via) || (is_board_square(via) && via == guard))) return;
    const int qk = kind_at(q);
    // Capturing one of these puts the silver or bishop for the drop in hand. For any other piece
    // on q, one must be held already.
    if (qk == kind_silver || qk == kind_bishop || qk == kind_horse) {
        if (opp(via) > 1) return;
    } else {
        if (own_hand(kind_silver) == 0 && own_hand(kind_bishop) == 0) return;
        // A guard on that square stands beside via and covers it, but no longer does after
        // retaking on q, so its one cover of via is allowed.
        const int allowed = guard == q + off(-1) ? 1 : 0;
        if (opp(via) > allowed) return;
    }
    const int a = own_attacker(q, 0);
    const int smaller = pv(qk) < pv(kind_at(guard)) ? pv(qk) : pv(kind_at(guard));
    plan_add(a, promoting_if_allowed(a, q), 5 + smaller - pv(kind_at(a)) + pv(qk),
             plan_reason::rook_diagonal_guard, via, 0);
}

}  // namespace

void plan_rook_diag_guard_sente(int via, int q) {
    refresh_cur_pointers();
    rook_diag_guard(via, q);
}

void plan_rook_diag_guard_gote(int via, int q) {
    refresh_cur_pointers();
    rook_diag_guard(via, q);
}

void plan_rook_diag_guard_hub() {
    refresh_cur_pointers();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = enemy_piece_in_slot(slot, kind_rook);
        if (!r) continue;
        if (side_colour()) {
            // Both lines run diagonally from the rook toward the side: a rook on 52 gives 43 and
            // 34, then 63 and 74.
            plan_rook_diag_guard_sente(r - 9, r - 18);
            plan_rook_diag_guard_sente(r + 11, r + 22);
        } else {
            plan_rook_diag_guard_gote(r + 9, r + 18);
            plan_rook_diag_guard_gote(r - 11, r - 22);
        }
    }
}

void plan_boxed_rook_blocker() {
    refresh_cur_pointers();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = enemy_piece_in_slot(slot, kind_rook);
        if (!r) continue;
        const int ahead = r + fwd();
        // The rook counts as boxed from behind when a piece of its own side or the edge of the
        // board is there.
        if (is_board_square(ahead) && !is_enemy(ahead)) continue;
        const int b = r + back();
        const int bk = kind_at(b);
        if (!is_enemy(b) ||
            !(bk == kind_lance || bk == kind_knight || bk == kind_silver || bk == kind_bishop))
            continue;
        const int value = pv(bk);
        // From x, a gold or promoted piece attacks b sideways, which is why an unpromoted mover
        // other than a gold is offered just with promotion. An enemy attacker of x could remove
        // the new piece, so x must have none.
        for (int x : {b + 10, b - 10}) {
            if (!is_empty(x) || opp(x) != 0) continue;
            if (own_hand(kind_gold) > 0)
                plan_add(own_slot(kind_gold), x, value, plan_reason::boxed_rook_blocker, r, b);
            // Every entry of the list, an x-ray repeat included.
            for (int i = 0; i < own(x); ++i) {
                const int p = own_attacker(x, i);
                const int pk = kind_at(p);
                if (pk == kind_gold || pk >= kind_tokin)
                    plan_add(p, x, value, plan_reason::boxed_rook_blocker, r, b);
                else if (promotion_status_at(p, x) != 0)
                    plan_add(p, promote_to(x), value, plan_reason::boxed_rook_blocker, r, b);
            }
        }
    }
}

// The pawn lands behind the rook and cuts it off from its home ranks. The plan needs a safe
// retreat that the pawn would close, and at most one safe square off the file.
void plan_pawn_drop_rook() {
    if (search_depth > 3) return;
    refresh_cur_pointers();
    if (own_hand(kind_pawn) < 1) return;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = enemy_piece_in_slot(slot, kind_rook);
        if (!r) continue;
        const int f = r + fwd();
        if (!is_empty(f)) continue;
        if (own(f) == 0 && !own_piece(r + 10, kind_silver) && !own_piece(r - 10, kind_silver))
            continue;
        if (!can_place_piece(make_piece(side_colour(), kind_pawn), f, side_colour())) continue;
        sq_list targets;
        move_targets(r, enemy_colour(), targets);
        bool retreat = false, ends = false;
        int side_escapes = 0;
        for (int i = 0; i < targets.count && !ends; ++i) {
            const int u = targets.square[i];
            if (own_piece(u, kind_rook) || own_piece(u, kind_dragon)) {
                ends = true;
                continue;
            }
            // A covered square still counts as safe for the rook when the enemy outnumbers the
            // side there and the side's first attacker is a major piece.
            const int oc = own(u), ec = opp(u);
            const bool safe =
                oc == 0 || (oc < ec && target::is_major_kind(kind_at(own_attacker(u, 0))));
            if (!safe) continue;
            // Safe squares on the file but nearer the side count neither as a side escape nor as a
            // retreat.
            if (file_of(u) != file_of(r))
                ++side_escapes;
            else if (view_rank(u) < view_rank(r))
                retreat = true;
        }
        if (!ends && retreat && side_escapes <= 1)
            plan_add(own_slot(kind_pawn), f, 10, plan_reason::pawn_drop_rook, r, 0);
    }
}

}  // namespace quendo
