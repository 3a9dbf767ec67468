// Squares in the rules below are written from sente's side; sq() turns them for gote (110 - s)
// and view() turns a real square into that frame, so one set of rules serves both sides.
#include "movegen/positional_castle.h"

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "movegen/move_history.h"
#include "movegen/positional_context.h"
#include "plans/castle_plans.h"
#include "plans/target_generators.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "search/engine_flags.h"

namespace quendo {

using namespace target;

namespace {

constexpr int collect_capacity = 128;

// State of one walk over the plan's entries. The rules read it in sente's frame through sq, view,
// own, enemy and empty, while from and to hold real squares ready for the move list. Mixing the
// two frames goes unnoticed for sente, where they coincide, and breaks only gote.
struct castle_walk {
    int side = sente;
    int plan = -1;
    int king = 0;  // the own king's square in sente's frame, 0 when it is off the board
    int from[collect_capacity] = {};
    int to[collect_capacity] = {};
    int count = 0;
    bool reached = false;

    int sq(int s) const { return oriented(side, s); }
    // A byte off the board becomes 0 here; sent through 110 - s, a 0 would turn into 110 for gote.
    int view(int s) const { return is_board_square(s) ? oriented(side, s) : 0; }
    // The side's piece of exactly this kind on the square given in sente's frame.
    bool own(int kind, int s) const {
        const int code = piece_at(sq(s));
        return is_piece(code) && owner_of(code) == side && kind_of(code) == kind;
    }
    bool enemy(int kind, int s) const {
        const int code = piece_at(sq(s));
        return is_piece(code) && owner_of(code) != side && kind_of(code) == kind;
    }
    bool empty(int s) const { return piece_at(sq(s)) == empty_code; }
    // File 0 stands for a missing king: tests such as kf >= 1 then fail, while file_of(c) > kf
    // holds for every real square.
    int king_file() const { return king ? file_of(king) : 0; }
};

// The loop ends at 88 because the only caller asks about a lance still standing on 99. Presence
// alone counts; pieces in between are not looked at.
bool bishop_or_horse_on_long_diagonal(const castle_walk& w) {
    for (int s = 11; s <= 88; s += 11)
        if (w.enemy(kind_bishop, s) || w.enemy(kind_horse, s)) return true;
    return false;
}

// The lance's 99-98 step with the own king on files 1-5: only for a plan that is not a 19
// corner plan (or with the king already on 19), the enemy holding neither rook nor bishop, no
// own rook on 88, and an enemy bishop or horse on the long diagonal.
bool corner_lance_step_wanted(const castle_walk& w) {
    const int enemy = side_index(opponent_of(w.side));
    if ((w.plan == 14 || w.plan == 21) && w.king != 19) return false;
    if (hand_count(enemy, kind_rook) > 0 || hand_count(enemy, kind_bishop) > 0) return false;
    if (w.own(kind_rook, 88)) return false;
    return bishop_or_horse_on_long_diagonal(w);
}

// How much testing a step still faces: skip drops it, nearer_test demands a strictly smaller
// distance and then the plan rules, safety waives the distance, collect waives both.
enum class verdict { skip, nearer_test, safety, collect };

// The per-kind rules of a candidate step s-c (sente's frame) of the planned piece.
verdict kind_rules(const castle_walk& w, int kind, int s, int c, int t) {
    const bool yagura = is_yagura_plan(w.plan) != 0;
    const int rs = w.sq(s), rc = w.sq(c);
    switch (kind) {
        case kind_pawn:
            if (w.plan == 11 && s == 87 && c == 86 && w.own(kind_pawn, 97) &&
                !w.enemy(kind_pawn, 95))
                return verdict::skip;
            if (yagura_edge_pawn_push_unsafe(w.side, rs)) return verdict::skip;
            return verdict::nearer_test;
        case kind_silver:
            if (silver_move_unwanted(w.side, rs, rc)) return verdict::skip;
            // From 77 the bishop's diagonal runs through 68, so a silver there would shut it in.
            if (yagura && s == 79 && c == 68 && w.own(kind_bishop, 77)) return verdict::skip;
            if (yagura && s == 47 && c == 36 && w.own(kind_pawn, 37)) return verdict::skip;
            return verdict::nearer_test;
        // A gold cannot step diagonally backwards, so such a target takes two moves. From 58 to 49
        // it may go over 48 or 59, and the distance test would refuse both.
        case kind_gold:
            if (gold_move_unwanted(w.side, rs, rc)) return verdict::skip;
            // A target one file over and one rank back: the sideways step onto its file and
            // the straight step back lead there although they keep the distance.
            if ((t == s - 9 && c == s - 10) || (t == s + 11 && c == s + 10) ||
                ((t == s - 9 || t == s + 11) && c == s + 1))
                return verdict::safety;
            // Collected outright, since plan_rules_allow refuses every gold step under plan 13
            // until the king is on 99, and here it is still on 88.
            if (w.plan == 13 && s == 69 && c == 78 && w.king == 88 &&
                (w.own(kind_gold, 58) || w.own(kind_gold, 67)))
                return verdict::collect;
            if (yagura && s == 69 && c == 78 && w.king == 68 && w.own(kind_silver, 79))
                return verdict::skip;
            return verdict::nearer_test;
        case kind_bishop:
            // Pairs with the king rule for 68-77 below: under plan 13 neither bishop nor king
            // enters 77 from these squares while 78 is empty.
            if (w.plan == 13 && s == 88 && c == 77 && w.king == 68 && w.empty(78))
                return verdict::skip;
            return verdict::nearer_test;
        case kind_king:
            if (c == 77 && yagura) return verdict::skip;
            // 68 lies on the bishop's diagonal from both 77 and 79, and 79 on its diagonal from 88
            // and 97, so the king would block the bishop's way. gen_king_castle_step applies the
            // same tests; keep the two in step.
            if (yagura && c == 68 &&
                (w.own(kind_bishop, 77) || (w.own(kind_bishop, 79) && w.own(kind_gold, 78))))
                return verdict::skip;
            if (yagura && c == 79 && (w.own(kind_bishop, 88) || w.own(kind_bishop, 97)))
                return verdict::skip;
            if (w.plan == 13) {
                if (s == 68 && c == 77 && w.empty(78)) return verdict::skip;
                if (w.own(kind_bishop, 88) && w.own(kind_silver, 77) &&
                    (c == 79 || (s == 69 && c == 68)))
                    return verdict::skip;
            }
            // Together with the silver rule in plan_rules_allow this keeps plan 4 from pairing a
            // king on 77 with a silver on 88, whichever of them would move last.
            if (w.plan == 4 && c == 77 && w.own(kind_silver, 88)) return verdict::skip;
            return verdict::nearer_test;
        default:
            return verdict::nearer_test;
    }
}

// The safety and plan rules of step 4; true when the step may be collected.
bool plan_rules_allow(const castle_walk& w, int kind, int slot, int s, int c) {
    const int rs = w.sq(s), rc = w.sq(c);
    // The test takes no side argument: it reads the context indexes that
    // gen_opening_strategy_moves sets before the walk.
    if (positional_move_unsafe(rs, rc)) return false;
    // A king is held to a stricter rule than the other pieces: one enemy attack in the full count
    // refuses the step, however many defenders there are.
    if (kind == kind_king && full_count(rc, opponent_of(w.side)) > 0) return false;
    const int kf = w.king_file();
    if (w.plan == 4) {
        if (kind == kind_silver && c == 88 && w.king == 77) return false;
        // This piece stays on the king's file or a lower one. With the king on file 7 it may enter
        // files 7 and below; with the king on file 6 the limit drops to file 5. 59 is barred in
        // either case.
        if (slot == 31 + (w.side ? 0 : 1) &&
            (file_of(c) > kf || (kf <= 6 && file_of(c) > 5) || c == 59))
            return false;
    }
    if (w.plan == 13) {
        // The order of building the corner: 98 is entered only once the king is on 88, and golds,
        // or a silver heading for 88, wait until it has reached 99. The next block mirrors this on
        // the other wing with 18, 28 and 19.
        if (c == 98 && w.king != 88) return false;
        if (w.king != 99 && ((kind == kind_silver && c == 88) || kind == kind_gold)) return false;
    }
    if (w.plan == 14 || w.plan == 21 || w.plan == 42) {
        if (c == 18 && w.king != 28) return false;
        if (w.king != 19 && ((kind == kind_silver && c == 28) || kind == kind_gold)) return false;
    }
    if (w.plan == 1) {
        const int rook_slot = w.side ? 37 : 38;
        const int rook = cur_piece_list[rook_slot];
        const int code = piece_at(rook);
        // Nothing is built while the rook's file number is below the king's. With the king on 59,
        // a rook on 28 (2 < 5) refuses every step and a rook on 68 refuses none. The owner check
        // ignores a rook that has changed hands.
        if (is_piece(code) && owner_of(code) == w.side && file_of(w.view(rook)) < kf) return false;
    }
    if (w.plan == 8 && c == 98 && w.own(kind_pawn, 87)) return false;
    if ((w.plan == 7 || w.plan == 11 || w.plan == 13) && kind == kind_pawn && s == 97 && kf < 7 &&
        w.enemy(kind_pawn, 93))
        return false;
    if (threat_value(rs, rc)) return false;
    if (kind == kind_lance && s == 99 && c == 98 && kf >= 1 && kf <= 5)
        return corner_lance_step_wanted(w);
    return true;
}

}  // namespace

void gen_opening_strategy_moves(int side) {
    set_movegen_indexes(side);
    const int index = side_index(side);
    const int plan = castle_plan_index[index];
    const active_castle_plan_t& active = active_castle_plan[index];
    if (game_stage >= 3 || plan < 0 || active.count <= 0) return;

    castle_walk w;
    w.side = side;
    w.plan = plan;
    w.king = w.view(king_square(side));
    // The root collects every step that passes. Deeper plies stop at two, so there the order of
    // the plan's entries decides which steps are seen.
    const bool beyond_root = cur_ply > 0;
    const int previous_to = cur_ply == 2 ? target_of(side_previous_move(cur_ply).to) : -1;
    bool placed = false;

    for (int e = 0; e < active.count && e < castle_plan_entry_limit; ++e) {
        if (beyond_root && w.count >= 2) break;
        const int slot = active.slot[e];
        const int real_t = active.target[e];
        if (slot < 1 || slot >= piece_slots || !is_board_square(real_t)) continue;
        const int real_s = cur_piece_list[slot];
        const int code = piece_at(real_s);
        if (!is_piece(code) || owner_of(code) != side) continue;
        if (real_s == real_t) {
            if (real_s == previous_to) placed = true;
            continue;
        }
        const int kind = kind_of(code);
        const int s = w.view(real_s), t = w.view(real_t);
        // A pawn on its starting rank that no own piece defends stays at home.
        if (kind == kind_pawn && rank_of(s) == 7 && count(real_s, side) == 0) continue;
        if (kind == kind_knight && s == 29) {
            // knight_stays in the knight generator holds the 29 knight back on the same two
            // conditions; changing only one place lets the other still propose the jump.
            if (plan == 2 && w.own(kind_silver, 48)) continue;
            if (plan == 37 && !w.own(kind_bishop, 26)) continue;
        }
        const int d0 = distance(real_s, real_t);

        sq_list targets;
        move_targets(real_s, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            if (beyond_root && w.count >= 2) break;
            const int real_c = targets.square[i];
            const int c = w.view(real_c);
            if (bishop_move_blocks_castle(side, real_s, real_c) ||
                is_opening_formation_move(side, real_s, real_c) ||
                hist_same_piece_detour(real_s, real_c))
                continue;
            verdict v = kind_rules(w, kind, s, c, t);
            if (v == verdict::skip) continue;
            if (v == verdict::nearer_test) {
                if (distance(real_c, real_t) >= d0) continue;
                v = verdict::safety;
            }
            if (v == verdict::safety && !plan_rules_allow(w, kind, slot, s, c)) continue;
            if (w.count >= collect_capacity) break;
            w.from[w.count] = real_s;
            // Where promotion is possible only the promoting form is collected, never the plain
            // one as well.
            w.to[w.count] = real_c | (promotion_status_at(real_s, real_c) ? promote_flag : 0);
            ++w.count;
            if (real_c == real_t) w.reached = true;
        }
    }

    // Beyond ply 1 a lone step that completes its target is dropped, and the return leaves out the
    // rook swing too. It survives if the side's previous move had just put a planned piece on its
    // target, which is noticed at ply 2 only, or if it is the corner lance step. With one step
    // collected the walk never broke off early, so placed has seen every entry.
    if (cur_ply > 1 && w.count == 1 && w.reached && !placed) {
        const int s = w.view(w.from[0]), c = w.view(target_of(w.to[0]));
        const bool corner_lance =
            (plan == 13 && s == 99 && c == 98) || (plan == 14 && s == 19 && c == 18);
        if (!corner_lance) return;
    }
    const int limit = cur_ply > 1 ? 2 : w.count;
    for (int i = 0; i < w.count && i < limit; ++i) movlist_add_tagged(w.from[i], w.to[i], 5, 4);
    gen_rook_swing(side, plan);
}

void gen_rook_swing(int side, int plan) {
    if (plan != 1 && plan != 14) return;
    const int rook = oriented(side, 28);
    const int code = piece_at(rook);
    if (!is_piece(code) || owner_of(code) != side || kind_of(code) != kind_rook) return;
    // 38 and 48 must be clear but are not offered as destinations themselves.
    if (piece_at(oriented(side, 38)) != empty_code || piece_at(oriented(side, 48)) != empty_code)
        return;
    // With a piece on 78 the swing offers 58 and 68, then stops. For gote the same squares are 52,
    // 42, 32 and 22.
    for (int s = 58; s <= 88; s += 10) {
        const int to = oriented(side, s);
        if (piece_at(to) != empty_code) break;
        movlist_add(rook, to, 3);
    }
}

}  // namespace quendo
