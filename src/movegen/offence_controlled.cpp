// Moves onto squares the side controls, with their exchange and safety rules: every move of the
// side onto a square it attacks that is empty or holds an enemy piece. Shape filters throw out
// the edge-pawn, lance and bishop moves other rules handle; an exchange test decides whether
// the mover is expected to survive on the square (U); the depth rules and the move-value
// estimate, less what the piece stops threatening, decide whether it is worth a place in the
// ply's list.
#include "movegen/offence_controlled.h"

#include <array>

#include "movegen/board_patterns.h"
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
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

// offer_variant calls the sacrifice test through this pointer. A non-zero answer accepts the
// losing move as a sacrifice and skips the final value tests, so a replacement must keep that
// meaning.
int (*controlled_sacrifice)(int side, int from, int to) = test_piece_sacrifice;

namespace {

// Shape rules probe neighbours such as c + fwd without a bounds check. Off the board they read
// wall_code, which the callers compare like any other code.
int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
int free_count(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
// King distance; a king that is not on the board is far from everything.
int distance(int a, int b) {
    // With 99 for a missing king, the "farther than" tests come out true and the "next to the
    // king" test comes out false.
    if (!is_board_square(a) || !is_board_square(b)) return 99;
    return distance_table[a][b];
}
// The sente square of a shape rule in the side's form: gote's ranks are reflected, files kept.
int form(int side, int s) {
    // The mapping is its own inverse: 17 becomes 13 for gote and 13 becomes 17 again. The same
    // call therefore also turns a real square back into sente's form.
    return side ? s : make_square(file_of(s), 10 - rank_of(s));
}
bool is_enemy_kind(int s, int side, int kind) {
    const int c = code_at(s);
    return is_enemy_piece(c, side) && kind_of(c) == kind;
}
bool major_kind(int k) {
    // Passes when bits 1 and 2 are both set, which below 16 means 6, 7, 14 and 15. It depends on
    // the numbering of the kinds, so renumbering them would silently change this rule.
    return (k & 6) == 6;
}
bool in_own_camp(int side, int s) {
    return side ? rank_of(s) >= 7 : rank_of(s) <= 3;
}

// Everything the rules read about one (attacker, destination) pair.
struct pair_facts {
    int side, si, oi, fwd;
    int s, c;
    int x, m, vx;     // the piece on c (0 when empty), its kind and value
    // The mover is itself one of the A attackers, so a == 1 means it goes to c without a second
    // free attacker behind it.
    int a, d_count;   // A and D
    int a1, k1, vk1;  // the enemy's first free attacker of c (0 when D = 0)
    int k, vs;        // the mover's kind and value
    // The enemy's and the side's own king squares, 0 when that king is not on the board.
    int ek, ok;
    // Mode 1 is the stricter setting: it refuses values below 3 and lets the last depth rule catch
    // pawns too.
    int mode;
};

// With a full-width depth of 3, depth 2 counts as shallow in every stage, and depth 3 only in
// stage 0.
bool shallow_depth() {
    const int d = search_depth, F = full_width_depth[search_level];
    return d <= F - 1 || (game_stage == 0 && d <= F);
}

// Table 1: the edge-pawn pushes on files 1 and 9. True passes the move over.
bool edge_pawn_refused(const pair_facts& f) {
    const int side = f.side;
    // A missing king gives file 0. The file 1 rules need a file of 6 or more and so fail by
    // themselves, while the file 9 rules must exclude 0 explicitly because 0 would pass "at most
    // 4".
    const int fk = is_board_square(f.ek) ? file_of(f.ek) : 0;
    const int of = is_board_square(f.ok) ? file_of(f.ok) : 0;
    const auto sq = [side](int s) { return form(side, s); };
    const auto empty = [&](int s) { return code_at(sq(s)) == empty_code; };
    // Holds when the side does not outnumber the enemy on c and has a pawn in hand; only then do
    // the later pushes count as refused.
    const auto compare = [&] {
        return free_count(f.c, f.si) <= free_count(f.c, f.oi) && hand_count(f.si, kind_pawn) > 0;
    };
    const int s = f.s, c = f.c;
    if (s == sq(17) && c == sq(16))
        return is_enemy_kind(sq(15), side, kind_pawn) && empty(14) && of >= 7 && fk >= 7;
    // For gote this reads as the push 14 to 15 against a sente pawn on 16, with 17 and 18 empty
    // and a sente lance on 19.
    if (s == sq(16) && c == sq(15))
        return is_enemy_kind(sq(14), side, kind_pawn) && empty(13) && empty(12) &&
               is_enemy_kind(sq(11), side, kind_lance) && fk >= 6 && compare();
    if (s == sq(15) && c == sq(14))
        return is_enemy_kind(sq(13), side, kind_pawn) && empty(12) &&
               is_enemy_kind(sq(11), side, kind_lance) && fk >= 6 && compare();
    if (s == sq(97) && c == sq(96))
        return is_enemy_kind(sq(95), side, kind_pawn) && empty(94) && of != 0 && of <= 3 &&
               fk != 0 && fk <= 3;
    if (s == sq(96) && c == sq(95))
        return is_enemy_kind(sq(94), side, kind_pawn) && empty(93) && empty(92) &&
               is_enemy_kind(sq(91), side, kind_lance) && fk != 0 && fk <= 4 && compare();
    if (s == sq(95) && c == sq(94))
        return is_enemy_kind(sq(93), side, kind_pawn) && empty(92) &&
               is_enemy_kind(sq(91), side, kind_lance) && fk != 0 && fk <= 4 && compare();
    return false;
}

// Steps 1 to 4: the shape filters. True passes the move over.
bool shape_refused(const pair_facts& f) {
    const int side = f.side;
    // The king may not step onto a square the enemy attacks, so this comes before any exchange
    // reasoning.
    if (f.k == kind_king && f.d_count != 0) return true;
    if (f.k == kind_pawn) {
        if (f.d_count >= f.a && f.x == 0) {
            if (is_enemy_kind(f.c + f.fwd, side, kind_pawn) && is_board_square(f.ok)) {
                // Adding or subtracting 10 moves one file. With sente's king on 28 the front
                // square is 27, so quiet pushes from 17, 27 and 37 into a facing enemy pawn are
                // refused when the defenders are at least as many as the attackers.
                const int front = f.ok + f.fwd;
                if (f.s == front - 10 || f.s == front || f.s == front + 10) return true;
            }
            if (pawn_push_meets_enemy_pawn(side, f.s, f.c)) return true;
        }
        if (game_stage > 2 && best_gain > 4 && f.x == 0 && edge_pawn_refused(f)) return true;
    }
    if (f.k == kind_lance && edge_rank_drop_ok(f.s, f.c, side, f.oi)) return true;
    // A lone bishop facing two or more defenders is kept off the edge beside the king while enemy
    // pressure is low. For gote the first pair is 17 against a king on 28.
    if (f.k == kind_bishop && f.a == 1 && f.d_count > 1 && (f.x == 0 || f.m == kind_pawn) &&
        king_danger_state.enemy_pressure < 2 && is_board_square(f.ek)) {
        if (f.c == form(side, 13) && f.ek == form(side, 22)) return true;
        if (f.c == form(side, 93) && f.ek == form(side, 82)) return true;
    }
    if (edge_square_faces_enemy_pawn(side, f.s, f.c)) return true;
    if (f.x == 0 && f.k != kind_pawn && f.a == 1 && distance(f.c, f.ek) > 2 &&
        free_count(f.s, f.si) == 0) {
        // Here the real square is mapped back: a gote piece going to 16 is tested as 14.
        const int q = form(side, f.c);
        if ((q == 14 || q == 15 || q == 94 || q == 95) &&
            is_enemy_kind(f.c + f.fwd, side, kind_pawn))
            return true;
    }
    return false;
}

// Step 5: whether the mover is expected to survive on c.
bool exchange_safe(const pair_facts& f) {
    // Nothing of the enemy can take the piece.
    if (f.d_count == 0) return true;
    const int a = f.a, dc = f.d_count;
    // One free attacker against one defender still passes when the full map counts a second
    // attacker of the side on c.
    if (a == 1 && dc == 1 && attack_map.full.count(f.c, f.si) >= 2) return true;
    if (a >= 2) {
        // The first defender plus the captured piece must pay for the mover and the side's first
        // listed attacker. With vk1 5, vx 1, vs 4 and 2 for that attacker, 6 covers 6 and the
        // exchange passes.
        const int p1 = attack_map.free.first(f.c, f.si);
        if (f.vk1 + f.vx >= f.vs + capture_value[kind_of(cur_board[p1])]) return true;
    }
    if ((a >= 2 && dc >= a) || (a == 1 && dc >= 1)) {
        const int d = search_depth, F = full_width_depth[search_level];
        // Equal numbers look at the first defender only; otherwise each listed defender is tried,
        // and one that is free to take is enough to fail the mover.
        const int examined = a != dc ? dc : 1;
        for (int i = 0; i < examined; ++i) {
            const int defender = attack_map.free.attacker(f.c, f.oi, i);
            const int t = threat_value(defender, f.c);
            // A defender is free when the mover is worth clearly more than the piece it took plus
            // what the defender stops threatening. With vs 10, vx 1 and t 2, the sum 3 is under 5,
            // so it is free at a middle depth. At depth 0 the margin makes it 8 and the defender
            // counts as tied down. At full width 8 is under 10, so it is free again.
            bool free_defender;
            if (d == 0)
                free_defender = f.vx + t + 5 < f.vs / 2;
            else if (d < F)
                free_defender = f.vx + t < f.vs / 2;
            else
                free_defender = f.vx + t + 5 < f.vs || (f.x == 0 && f.k == kind_pawn && t == 0);
            if (free_defender) return false;
        }
        return true;
    }
    // Reached when the attackers outnumber the defenders but the value test above failed; the
    // depth rules then decide.
    return false;
}

// The second value only lets the pair go on to offer_variant, which can still reject the move.
enum class verdict { refuse, variants };

// Step 6, the depth rules for a mover not expected to survive; may set U.
verdict depth_rules(const pair_facts& f, bool& u) {
    const int d = search_depth, L = cur_ply, S = game_stage, sw = best_gain;
    const int a = f.a, dc = f.d_count, k = f.k, m = f.m;
    const bool capture = f.x != 0;
    // Shallow nodes refuse nothing here. U is set when the first defender is a pawn that would
    // give up threats worth at least the mover by taking it.
    if (shallow_depth()) {
        if (dc != 0 && f.k1 == kind_pawn && threat_value(f.a1, f.c) >= f.vs) u = true;
        return verdict::variants;
    }
    if (capture && d <= 2 && k <= kind_knight) return verdict::variants;
    if (d > 1 && dc >= a && m <= kind_pawn && k > kind_pawn) return verdict::refuse;
    // An outnumbered quiet move is refused beyond depth 1. At depth 1 or less, only a pawn gets
    // past this block to the rules below.
    if (!capture && a < dc) {
        if (k == kind_pawn && ((a > 1 && f.k1 >= 3 && f.mode == 0) || (S < 2 && d < 4)))
            return verdict::variants;
        if (d > 1) return verdict::refuse;
        if (L == 0 && S <= 2 && k <= kind_knight) return verdict::variants;
        if (k > kind_pawn) return verdict::refuse;
    }
    if (dc != 0) {
        if (capture && L == 0 && k <= kind_silver && S <= 2) return verdict::variants;
        bool to_rule5 = false;
        if (!capture && k > kind_pawn) {
            // A quiet piece that is alone or faces a pawn needs that first defender tied down by
            // threats worth the mover. Otherwise the defender must at least be worth as much as
            // the mover.
            if (a < 2 || f.k1 == kind_pawn) {
                if ((dc == 1 || a >= 2) && threat_value(f.a1, f.c) >= f.vs)
                    return verdict::variants;
                return verdict::refuse;
            }
            if (f.vk1 < f.vs) return verdict::refuse;
        }
        if (capture || k != kind_pawn) {
            if (d > 1 && f.vk1 < f.vs) return verdict::refuse;
            to_rule5 = k != kind_pawn;
        }
        if (!to_rule5 && k == kind_pawn && dc >= a && f.k1 == kind_pawn) {
            // A pawn met by an enemy pawn in equal or greater numbers must land on the middle rank
            // or beyond: rank 5 or less for sente, 5 or more for gote.
            const bool forward = f.side ? rank_of(f.c) <= 5 : rank_of(f.c) >= 5;
            if (!forward) return verdict::refuse;
            if (S == 3 && sw > 6) return verdict::refuse;
        }
    }
    // A lone piece above a knight may take a defended pawn only if there is a single defender and
    // retaking costs it some threat.
    if (m == kind_pawn && k > kind_knight && a == 1 && dc != 0) {
        if (!(dc == 1 && threat_value(f.a1, f.c) != 0)) return verdict::refuse;
        return verdict::variants;
    }
    if (f.vx < f.vs && dc >= a && (f.mode == 1 || k > kind_pawn)) {
        const bool next_to_king = distance(f.c, f.ek) == 1;
        const bool guard_target = m == kind_gold || m == kind_silver;
        const int xk = m;
        const bool valued_target = xk == kind_silver || xk == kind_gold || xk == kind_bishop ||
                                   xk == kind_rook || xk == kind_promoted_silver ||
                                   xk == kind_horse || xk == kind_dragon;
        // At depth 2 a losing move survives only in stage 3, when it takes a gold or silver next
        // to the enemy king. A major piece also needs a target from the list above at every depth.
        if (d > 2 || (d == 2 && !(S == 3 && guard_target && next_to_king)) ||
            (major_kind(k) && !valued_target))
            return verdict::refuse;
    }
    return verdict::variants;
}

// Step 7 for one variant (to = c, or c + 0x80 promoted). Adds the move or refuses it.
void offer_variant(const pair_facts& f, bool u, int to) {
    const int d = search_depth, L = cur_ply, S = game_stage, sw = best_gain;
    const int a = f.a, dc = f.d_count, k = f.k, m = f.m;
    const bool capture = f.x != 0;
    const bool promoting = promotes(to);
    const bool major = major_kind(k);
    if (k == kind_lance && !promoting && !capture) return;
    if (!u && L > 1 && major && !capture && dc != 0 && kind_of(cur_board[f.a1]) == kind_tokin)
        return;

    int v = estimate_move_value(f.s, to, f.side);
    // Both results are globals left by the estimate. They are copied at once so that later helper
    // calls cannot change how the move is tagged.
    const int hits_king = move_value_gives_check;
    const int best_target = move_value_best_target;
    // The bonus is added only to a value already positive, so escaping a threat cannot rescue a
    // move that gains nothing by itself.
    if (v > 0) {
        // The move also saves the mover from the opponent's threats against it.
        const capture_list_t& threats = capture_list[1];
        for (int i = 0; i < threats.count; ++i)
            if (threats.entry[i].target == f.s) v += threats.entry[i].net;
    }
    // When both sides have large gains pending, a low-valued move is dropped if the same piece
    // already has a capture worth at least as much.
    if ((opp_best_gain > 24 && own_best_gain > 24) || exchange_rich) {
        if (v <= capture_value[kind_gold] && (k == kind_gold || k == kind_silver) && dc != 0)
            return;
        if (v <= capture_value[kind_silver]) {
            const capture_list_t& own = capture_list[0];
            for (int i = 0; i < own.count; ++i)
                if (own.entry[i].attacker == f.s && own.entry[i].net >= v) return;
        }
    }

    bool final_tests = true;
    if (!u && ((f.vx < f.vs && dc >= a) ||
               (!capture && dc != 0 && k >= kind_silver && f.k1 == kind_pawn))) {
        const bool straight =
            (L == 0 && capture && S <= 2 && !(major && a == 1 && m == kind_pawn)) ||
            (L <= 1 && k == kind_knight && m == kind_pawn && S < 2);
        if (!straight) {
            bool sacrifice = false;
            if (v > 0 && shallow_depth()) {
                // This cheap test runs before the sacrifice test. With a best gain of 12, a quiet
                // move needs at least 5.
                if (v < sw / 2 - 1 && !capture) return;
                sacrifice = controlled_sacrifice(f.side, f.s, to) != 0;
            }
            if (sacrifice) {
                final_tests = false;
            } else {
                // The losing exchange is charged to the estimate. A value of 10 with vx 1, a
                // second attacker worth 4 and a mover worth 5 falls to 2.
                if (a >= 2 && k > kind_pawn) {
                    const int second = attack_map.free.attacker(f.c, f.si, 1);
                    v += f.vx - capture_value[kind_of(cur_board[second])] - f.vs;
                }
                if (major && a == 1) {
                    // A pawn on c: a major piece does not go after it alone.
                    if (capture && m <= kind_pawn) return;
                    if (S >= 2 && m == kind_tokin && distance(f.c, f.ok) > 3) return;
                    if (!capture &&
                        ((dc != 0 && ((k >= kind_silver && f.k1 == kind_pawn) ||
                                      (a == 1 && (k == kind_silver || k == kind_gold)))) ||
                         v < 1))
                        return;
                }
                if (own_best_gain >= 14 && opp_best_gain >= 14 && v < 7) return;
                if (S == 0 && a == 1 && !capture &&
                    (k == kind_knight || k == kind_silver || k == kind_gold))
                    return;
            }
        }
    }

    if (final_tests) {
        // A small piece taking a pawn with more attackers than defenders is kept at an even value
        // by raising it to 1; other values of 0 or less end here.
        if (v == 0 && d < 2 && k <= kind_gold && m == kind_pawn && S < 2 && dc < a)
            v = 1;
        else if (v <= 0)
            return;
        if (f.mode == 1 && v < 3) return;
        bool go_on;
        // With a best gain of 12 the bar is 5 below depth 2 and 10 from depth 2 on. Captures pass
        // either way.
        if (d < 2)
            go_on = (L <= 0 && S <= 2 && sw <= 10) || v >= sw / 2 - 1 || capture;
        else
            go_on = v > 30 || (d == 2 && search_level >= 5 && v >= 26 && v > 2 * sw / 3) ||
                    v >= sw - 2 || capture;
        if (!go_on) return;
    }

    // What the piece stops threatening where it stands.
    const int t = threat_value(f.s, to);
    // At depths 2 and 3 a strong move loses a smaller share. For t 9, a value of 30 drops to 26,
    // 20 to 14 and 19 to 10.
    if (t > 0) {
        if (d < 2)
            v -= t / 2;
        else if (d <= 3)
            v -= v >= 30 ? t / 2 : v >= 20 ? 2 * t / 3 : t;
        else
            v -= t;
        if (v < 1) return;
    }

    // The thresholds are applied again because the deduction may have lowered v, and accepted
    // sacrifices have not met them yet. The flag marks moves that passed without the high-value
    // exception and still face the pawn test.
    bool pawn_check = false;
    if (d > 1) {
        if (v > 30 || (d == 2 && search_level > 4 && v > 25 && v > 2 * sw / 3)) {
            // accepted
        } else if (v < sw - 2) {
            if (!capture) return;
        } else {
            pawn_check = true;
        }
    } else if ((L == 0 && S < 3 && sw < 11) || v >= sw / 2 - 1) {
        pawn_check = true;
    } else if (!capture) {
        return;
    }
    if (pawn_check && !capture && k == kind_pawn && a == 1 && dc != 0 && S > 2 &&
        in_own_camp(f.side, f.c)) {
        if (d > 1) return;
        v = 1;
    }

    // Integer halving turns the 1 set above into 0, and the move is still handed to the list.
    if (sw > 15) v /= 2;
    if (hits_king)
        movlist_add_tagged(f.s, to, v, tag_check);
    else
        movlist_add_tagged2(f.s, to, v, tag_target_drop, best_target);
}

// The unpromoted knight jump next to the enemy's edge castle, with the side attacking none of
// the three edge-file squares beside it.
bool knight_jump_into_castle(const pair_facts& f) {
    if (f.k != kind_knight || f.x != 0 || f.a != 1 || !is_board_square(f.ek)) return false;
    const auto sq = [&](int s) { return form(f.side, s); };
    const auto unattacked = [&](int a, int b, int c) {
        return free_count(sq(a), f.si) == 0 && free_count(sq(b), f.si) == 0 &&
               free_count(sq(c), f.si) == 0;
    };
    if (f.ek == sq(22) && (f.c == sq(13) || f.c == sq(33))) return unattacked(11, 21, 31);
    if (f.ek == sq(82) && (f.c == sq(73) || f.c == sq(93))) return unattacked(91, 81, 71);
    return false;
}

// The facts of every pair onto c that do not depend on the mover.
void set_destination(pair_facts& f, int c) {
    const int code = cur_board[c];
    f.c = c;
    f.x = code == empty_code ? 0 : code;
    f.m = f.x ? kind_of(f.x) : 0;
    f.vx = f.x ? capture_value[f.m] : 0;
    f.a = attack_map.free.count(c, f.si);
    f.d_count = attack_map.free.count(c, f.oi);
    f.a1 = f.d_count ? attack_map.free.first(c, f.oi) : 0;
    f.k1 = f.d_count ? kind_of(cur_board[f.a1]) : 0;
    f.vk1 = f.d_count ? capture_value[f.k1] : 0;
}
void set_side(pair_facts& f, int side, int mode) {
    f.side = side;
    f.si = side_index(side);
    f.oi = f.si ^ 1;
    f.fwd = side ? -1 : 1;
    f.mode = mode;
    f.ek = is_board_square(offence_context.offence_enemy_king_sq)
               ? offence_context.offence_enemy_king_sq
               : 0;
    f.ok = is_board_square(king_danger_state.own_king) ? king_danger_state.own_king : 0;
}
void set_mover(pair_facts& f, int s) {
    f.s = s;
    f.k = kind_of(cur_board[s]);
    f.vs = capture_value[f.k];
}

// U is worked out once and shared by both variants. Status 0 offers the plain move only. Any other
// status offers the promotion, and status 1 may add the plain move for a lance, knight or silver.
void offer_pair(pair_facts& f) {
    if (shape_refused(f)) return;
    bool u = exchange_safe(f);
    if (!u && depth_rules(f, u) == verdict::refuse) return;
    const int status = promotion_status_at(f.s, f.c);
    offer_variant(f, u, status != 0 ? f.c + 0x80 : f.c);
    if (status != 1) return;
    if (f.k != kind_lance && f.k != kind_knight && f.k != kind_silver) return;
    if (knight_jump_into_castle(f)) return;
    if (lance_to_third_rank_open(f.side, f.s, f.c)) return;
    offer_variant(f, u, f.c);
}

}  // namespace

int controlled_exchange_safe(int side, int from, int to) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (!is_board_square(from) || !is_board_square(to) || !is_side_piece(cur_board[from], side))
        return 0;
    pair_facts f{};
    set_side(f, side, 0);
    set_destination(f, to);
    // Only the number of attackers is checked, so the caller must pass a from that really attacks
    // to.
    if (f.a == 0) return 0;
    set_mover(f, from);
    return exchange_safe(f) ? 1 : 0;
}

void gen_controlled_square_moves(int mode, int side) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    pair_facts f{};
    set_side(f, side, mode);
    for (int c = 11; c <= 99; ++c) {
        if (!is_board_square(c)) continue;
        const int code = cur_board[c];
        if (code != empty_code && !is_enemy_piece(code, side)) continue;
        if (attack_map.free.count(c, f.si) == 0) continue;
        set_destination(f, c);
        // The helpers below may play moves and rebuild the maps: read the list first.
        std::array<int, attack_list_capacity> movers{};
        const int n = f.a < attack_list_capacity ? f.a : attack_list_capacity;
        for (int i = 0; i < n; ++i) movers[i] = attack_map.free.attacker(c, f.si, i);
        int previous = -1;
        for (int i = 0; i < n; ++i) {
            const int s = movers[i];
            // The same attacker listed twice in a row is offered once; the comparison looks only
            // at the previous entry.
            if (s == previous) continue;
            previous = s;
            if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
            set_mover(f, s);
            offer_pair(f);
        }
    }
}

}  // namespace quendo
