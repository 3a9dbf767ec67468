// The fork answer and the counts of fork plans answer_threats reads. The counts see families
// of rook and bishop drops that fork the same two pieces from several squares.
#include "plans/fork_answer.h"

#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

bool valid_plan(int plan) {
    return plan >= 1 && plan <= plan_list.count && plan <= plan_list_capacity;
}
int listed_plans() {
    return plan_list.count < plan_list_capacity ? plan_list.count : plan_list_capacity;
}
// The mover's kind with its promotion (1..15), 0 for a stale plan.
int mover_kind(int plan) {
    const int code = plan_mover_code(plan);
    return is_piece(code) ? kind_of(code) : 0;
}
bool is_drop_plan(int plan) {
    return is_hand_slot(plan_list.entry[plan - 1].from);
}

}  // namespace

int count_rook_fork_plans() {
    int count = 0;
    for (int i = 1; i <= listed_plans(); ++i)
        if (plan_list.entry[i - 1].reason == plan_reason::fork_drop && mover_kind(i) == kind_rook)
            ++count;
    return count;
}

int count_same_line_forks(int plan) {
    if (!valid_plan(plan) || !is_drop_plan(plan)) return 0;
    const int kind = mover_kind(plan);
    if (kind != kind_bishop && kind != kind_rook) return 0;
    const plan_entry& p = plan_list.entry[plan - 1];
    // Squares off every line through X have no step (100), and two such targets compare equal
    // as well: the family is the plans that see X from the same side, as the steps say.
    const int direction = step_between(target_of(p.to), p.extra_square);
    int count = 1;
    for (int i = 1; i <= listed_plans(); ++i) {
        const plan_entry& q = plan_list.entry[i - 1];
        if (i != plan && mover_kind(i) == kind && q.extra_square == p.extra_square &&
            step_between(target_of(q.to), p.extra_square) == direction)
            ++count;
    }
    return count;
}

int has_parallel_rook_fork(int plan) {
    if (!valid_plan(plan) || !is_drop_plan(plan) || mover_kind(plan) != kind_rook) return 0;
    const plan_entry& p = plan_list.entry[plan - 1];
    const int target = target_of(p.to);
    for (int i = 1; i <= listed_plans(); ++i) {
        const plan_entry& q = plan_list.entry[i - 1];
        const int other = target_of(q.to);
        if (i != plan && q.reason == plan_reason::fork_drop && mover_kind(i) == kind_rook &&
            q.extra_square == p.extra_square && q.extra_value == p.extra_value &&
            file_of(other) != file_of(target) && rank_of(other) != rank_of(target))
            return 1;
    }
    return 0;
}

// ---- The fork answer --------------------------------------------------------------------------
//
// An enemy piece dropped or moved onto T attacks two own pieces, on X and V. The answer
// occupies or guards T, moves the two pieces away, blocks the lines of a forking slider and
// drops pawns in the way of a forking bishop. Plans come from a cache and may have gone stale:
// a mover that is no longer the enemy's, a fork square the enemy holds or a forked square that
// no longer holds an own piece adds nothing.

namespace {

using namespace target;

int fork_side() {
    return answer_context.answer_side ? sente : gote;
}

// The piece a move's from names: the board piece, or the piece in the hand slot.
int fork_mover_code(int from) {
    return is_board_square(from) || is_hand_slot(from) ? ply_board[cur_ply][from] : empty_code;
}

// capture_value of a kind with its promotion (0 for none).
int kind_value(int kind) {
    return capture_value[kind & 0x0F];
}

bool is_unit_line_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 1 || a == 9 || a == 10 || a == 11;
}

bool is_diagonal_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 9 || a == 11;
}

// A king-step distance above 4 from both kings (a missing king counts as far away).
bool far_from_both_kings(int square) {
    return distance(square, answer_context.answer_king_sq) > 4 &&
           distance(square, answer_context.answer_enemy_king_sq) > 4;
}

struct attack_entries {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
};

// The attack-square list of the side for the square, sorted and copied: the safety and
// threat tests called while walking it may refill attack_move_list.
attack_entries sorted_attack_moves(int square, int side) {
    attack_entries out;
    gen_attack_moves(square, side, 0);
    sort_attack_moves();
    out.count = attack_move_list.count;
    std::copy_n(attack_move_list.entry, out.count, out.entry);
    return out;
}

// The side's free attackers of the square, copied: nothing called while walking them may
// change the list being walked.
attack_cell own_attackers(int square, int side) {
    attack_cell cell;
    const int n = std::min(count(square, side), attack_list_capacity);
    cell.count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) cell.from[i] = static_cast<std::uint8_t>(attacker(square, side, i));
    return cell;
}

// The first kind (pawn to gold) the side may drop on the square to block a line: a lance is
// kept for a square where no pawn could go instead, a silver or gold is not spent far past
// the enemy king in the endgame, and a pawn never mates by its drop. 0 when none.
int first_blocking_drop(int side, int square) {
    const int si = side_index(side);
    const int king = answer_context.answer_enemy_king_sq;
    for (int k = kind_pawn; k <= kind_gold; ++k) {
        if (hand_count(si, k) == 0 || !can_place_piece(k, square, side)) continue;
        if (k == kind_lance && rank_of(square) == (side ? 2 : 8) && hand_count(si, kind_pawn) > 0 &&
            !has_pawn_in_file(square, side))
            continue;
        if ((k == kind_silver || k == kind_gold) && game_stage >= 2 && is_board_square(king) &&
            (side ? rank_of(square) <= rank_of(king) - 2 : rank_of(square) >= rank_of(king) + 2))
            continue;
        if (k == kind_pawn && is_pawn_drop_mate(hand_slot(si, k), square)) continue;
        return k;
    }
    return 0;
}

// The fork plan as the answer reads it; false when the entry is missing or stale.
struct fork_plan {
    int index = 0;
    int from = 0;    // F: the mover's square, or the enemy's hand slot for a drop
    int to = 0;      // the plan's to byte
    int target = 0;  // T: the fork square
    int score = 0;   // S
    int x = 0;       // the two forked own pieces' squares (V may be 0)
    int v = 0;
    bool drop = false;
    int mover = 0;  // the piece code on F
    int o = 0;      // its kind with promotion
};

bool read_fork_plan(int plan, int side, fork_plan& p) {
    const int listed = std::min<int>(plan_list.count, plan_list_capacity);
    if (plan < 1 || plan > listed) return false;
    const plan_entry& e = plan_list.entry[plan - 1];
    p.index = plan;
    p.from = e.from;
    p.to = e.to;
    p.target = target_of(e.to);
    p.score = e.score;
    p.x = e.extra_square;
    p.v = e.extra_value;
    p.drop = is_hand_slot(e.from);
    p.mover = fork_mover_code(e.from);
    p.o = kind_of(p.mover);
    if (!is_piece(p.mover) || owner_of(p.mover) == side || !is_board_square(p.target)) return false;
    const int on_target = piece_at(p.target);
    return p.drop ? on_target == empty_code : !side_piece_at(p.target, opponent_of(side));
}

bool is_rook_drop(const fork_plan& p) {
    return p.drop && p.o == kind_rook;
}

// The enemy's one capture is the move onto T and the side's one capture takes its mover: the
// capture already answers the fork.
bool answered_by_capture(const fork_plan& p) {
    if (cur_ply <= 1) return false;
    const capture_list_t& theirs = capture_list[1];
    const capture_list_t& ours = capture_list[0];
    return theirs.count == 1 && theirs.entry[0].attacker == p.from &&
           theirs.entry[0].target == p.target && ours.count == 1 && ours.entry[0].target == p.from;
}

// The fork square of a partner plan of a rook-drop family: another rook drop forking the same
// two pieces, looked for in the plan before this one (plan 2 for plan 1), else in the plan
// after it. 0 when there is none.
int family_partner_target(const fork_plan& p) {
    if (!is_rook_drop(p) || answer_context.rook_fork_count < 2) return 0;
    const int listed = std::min<int>(plan_list.count, plan_list_capacity);
    const auto partner = [&](int j) {
        if (j < 1 || j > listed) return 0;
        const plan_entry& e = plan_list.entry[j - 1];
        const int code = is_hand_slot(e.from) ? ply_board[cur_ply][e.from] : empty_code;
        const bool rook_drop = is_piece(code) && kind_of(code) == kind_rook;
        return rook_drop && e.extra_square == p.x && e.extra_value == p.v ? target_of(e.to) : 0;
    };
    const int before = partner(p.index == 1 ? 2 : p.index - 1);
    if (before) return before;
    return p.index >= 2 && p.index < listed ? partner(p.index + 1) : 0;
}

// With a family on one file (or rank) through both targets and both forked pieces, a bishop
// answer counts only as a promoting board move, and so does a rook answer leaving that line.
bool family_rejects(const fork_plan& p, int t2, int from, int to, int kind) {
    if (t2 == 0 || !is_board_square(p.x) || !is_board_square(p.v)) return false;
    const bool promoting_move = !is_drop_from(from) && promotes(to);
    if (promoting_move) return false;
    const int d = target_of(to);
    const auto line_rejects = [&](int (*line)(int)) {
        const int l = line(p.target);
        if (line(t2) != l || line(p.x) != l || line(p.v) != l) return false;
        return kind == kind_bishop || (kind == kind_rook && line(d) != l);
    };
    return line_rejects(file_of) || line_rejects(rank_of);
}

// Moves and drops onto the fork square, at most 5 (4 in the last stage or deeper).
void occupy_fork_square(const fork_plan& p, int side, int h, int l) {
    const int enemy = opponent_of(side);
    const int t = p.target, s = p.score;
    const bool weaker = h > 0 && (p.drop ? l > h : l > h + 1);
    const attack_entries list = sorted_attack_moves(t, side);
    const int u = h > 0 ? kind_at(attacker(t, side, 0)) : 0;
    const int enemy_first = value(piece_at(attacker(t, enemy, 0)));
    const int enemy_second = value(piece_at(attacker(t, enemy, 1)));
    const int t2 = family_partner_target(p);
    const int limit = game_stage == 3 || search_depth >= 2 ? 4 : 5;
    int added = 0;
    for (int i = 0; i < list.count && added < limit; ++i) {
        const attack_move_entry& e = list.entry[i];
        if (e.score < 50) continue;
        const int m = e.from, d = e.to;
        const int g = kind_of(fork_mover_code(m));
        const int cheaper = std::min(kind_value(u), kind_value(g));
        // Where the exchange on T already stands even, the answer must not cost more than
        // the enemy gives up by taking it.
        if (p.drop && l == 1 && h == 1 && enemy_first + kind_value(p.o) < cheaper) continue;
        if (!p.drop && l == 2 && h == 1 && enemy_first + enemy_second < cheaper) continue;
        if (weaker && kind_value(g) > kind_value(u)) continue;
        if (threat_value(m, d) > s) continue;
        if (p.drop && h == 0 && l > 0 && kind_value(g) > kind_value(p.o)) continue;
        int priority = s;
        if (h == 0 && l > 1 && piece_at(t) == empty_code && g > p.o) priority /= 2;
        if (game_stage >= 2 && is_drop_from(m) && (g == kind_gold || g == kind_silver) &&
            far_from_both_kings(target_of(d))) {
            if (is_rook_drop(p) && answer_context.rook_fork_count >= 5 && s <= 10) continue;
            priority -= 5;
        }
        if (family_rejects(p, t2, m, d, g)) continue;
        add(m, d, priority);
        ++added;
    }
}

// Pawn drops between T and the squares where a bishop dropped on T could promote unopposed.
void block_bishop_promotion(const fork_plan& p, int side) {
    const int slot = hand_slot_of(side, kind_pawn);
    if (!slot) return;
    for (int step : {-11, 9, 11, -9}) {
        for (int q = p.target + step; is_board_square(q) && piece_at(q) == empty_code; q += step) {
            if (count(q, side) != 0 || promotion_status(p.target, q, p.mover) == promo_never)
                continue;
            for (int b = p.target + step; b != q; b += step)
                if (can_place_piece(kind_pawn, b, side)) add(slot, b, p.score);
        }
    }
}

// Pawn drops on the line from T to the enemy's first supporter of it.
void block_supporter_line(const fork_plan& p, int side) {
    const int slot = hand_slot_of(side, kind_pawn);
    const int a = attacker(p.target, opponent_of(side), 0);
    const int step = step_between(p.target, a);
    if (!slot || !is_unit_line_step(step)) return;
    for (int b = p.target + step; is_board_square(b) && b != a; b += step) {
        if (piece_at(b) != empty_code) break;
        if (count(b, side) > 0 && can_place_piece(kind_pawn, b, side)) add(slot, b, p.score);
    }
}

}  // namespace

void fork_piece_escape(int from, int to, int square, int priority, int n) {
    refresh_cur_pointers();
    const int side = fork_side();
    if (!is_board_square(square) || !side_piece_at(square, side)) return;
    const int t = target_of(to);
    const int forker = fork_mover_code(from);
    if (!is_board_square(t) || !is_piece(forker)) return;
    const bool drop = is_drop_from(from);
    const int c = piece_at(square), ck = kind_of(c);
    const int mover = promotes(to) ? promote_code(forker) : forker;
    const int mk = kind_of(mover);
    const bool own_back_rank = rank_of(square) == (side ? 9 : 1);
    const int line = step_between(t, square);
    const bool bishop_line =
        (kind_of(forker) == kind_bishop || kind_of(forker) == kind_horse) && is_diagonal_step(line);
    // A king, or a defended big piece forked by a minor one, must leave the mover's reach
    // altogether; another piece may stay in reach where a second own piece guards it.
    const bool leave_reach =
        is_king(c) || (is_major_kind(ck) && count(square, side) > 0 && (mover & 0x07) <= kind_gold);
    sq_list targets;
    move_targets(square, side, targets);
    int added = 0;
    for (int i = 0; i < targets.count && added < n; ++i) {
        const int f = targets.square[i];
        if (drop && f == t) continue;
        if (ck == kind_lance && file_of(square) == file_of(t) &&
            (mk == kind_rook || mk == kind_dragon) && count(f, side) < 2)
            continue;
        // A back-rank lance forked by a dropped rook runs only into the enemy camp or takes.
        if (ck == kind_lance && own_back_rank && drop && mk == kind_rook &&
            piece_at(f) == empty_code && !in_promotion_zone(side, f))
            continue;
        if (!is_safe_move(square, f)) continue;
        const int r = priority - threat_value(square, f);
        if (r < 0) continue;
        const bool reached = piece_can_reach(mover, t, f) != 0;
        if (leave_reach) {
            if (reached) continue;
        } else {
            const bool shared_guard = count(square, side) > 0 && count(f, side) == 2 &&
                                      attacker(square, side, 0) == attacker(f, side, 1);
            if (reached && (count(f, side) < 2 || shared_guard)) continue;
            if (reached && mk == kind_tokin) continue;
        }
        // Going on along the bishop's diagonal stays on its line.
        if (bishop_line && step_between(square, f) == line && (is_king(c) || count(f, side) < 2))
            continue;
        add_promo(square, f, r);
        ++added;
    }
}

void fork_line_block(int fork_square, int square, int priority) {
    refresh_cur_pointers();
    const int side = fork_side(), enemy = opponent_of(side);
    if (!is_board_square(fork_square) || !is_board_square(square)) return;
    const int step = step_between(square, fork_square);
    if (!is_unit_line_step(step)) return;

    for (int s = square + step; is_board_square(s) && s != fork_square; s += step) {
        if (piece_at(s) != empty_code) break;
        if (count(s, side) == 0) continue;
        const int k = first_blocking_drop(side, s);
        if (k) {
            add(hand_slot(side_index(side), k), s, priority);
            break;
        }
    }

    for (int s = square + step; is_board_square(s) && s != fork_square; s += step) {
        if (piece_at(s) != empty_code) break;
        if (count(s, side) < 2) continue;
        const attack_cell movers = own_attackers(s, side);
        for (int i = 0; i < movers.count; ++i) {
            const int a = movers.from[i];
            if (i >= 2 && a == movers.from[i - 1]) continue;
            if (a == fork_square || kind_at(a) == kind_king) continue;
            const bool pawn = kind_at(a) == kind_pawn;
            // Deeper in the tree only a pawn goes where the side does not hold the square.
            if (cur_ply > 0 && !pawn && count(s, side) <= count(s, enemy)) break;
            if ((pawn && cur_ply == 0) || is_safe_move(a, s)) {
                add_promo(a, s, priority);
                return;
            }
        }
    }
}

void fork_answer(int plan, int mode) {
    refresh_cur_pointers();
    const int side = fork_side(), enemy = opponent_of(side);
    fork_plan p;
    if (!read_fork_plan(plan, side, p) || answered_by_capture(p)) return;
    const int t = p.target, s = p.score;

    if (p.drop && mode != 2) add_safe_drop(side, t, s);

    const int h = count(t, side), l = count(t, enemy);
    const bool occupation_hopeless = cur_ply > 0 && h == 0 && (p.drop ? l > 0 : l > 1);
    if (mode == 0 && !occupation_hopeless) occupy_fork_square(p, side, h, l);

    // The forked pieces. A pawn in the own camp forked by a dropped bishop is left to it.
    if (side_piece_at(p.x, side)) {
        const bool spare_pawn = kind_at(p.x) == kind_pawn && p.drop && p.o == kind_bishop &&
                                in_promotion_zone(enemy, p.x);
        if (!spare_pawn) fork_piece_escape(p.from, p.to, p.x, s, 4);
    }
    if (side_piece_at(p.v, side) && kind_at(p.v) > kind_pawn) {
        const bool major = is_major_kind(kind_at(p.v));
        if (major || game_stage != 3 || !far_from_both_kings(p.v))
            fork_piece_escape(p.from, p.to, p.v, s, major ? 4 : 3);
    }

    if (!p.drop) {
        interpose_slider_lines(t, s, 2);
    } else {
        if (p.o == kind_bishop && s == promo_gain[kind_bishop] && hand_slot_of(side, kind_pawn))
            block_bishop_promotion(p, side);
        if (h > 0 && l > 0) block_supporter_line(p, side);
        if (l == 1) capture_attacker_on(attacker(t, enemy, 0), s);
    }

    if (p.index == 1 && is_major_kind(p.o) && mode != 2) {
        fork_line_block(t, p.x, s);
        fork_line_block(t, p.v, s);
        // A forker worth more than the piece on X loses the exchange there once X is guarded.
        if (side_piece_at(p.x, side) && kind_value(p.o) > value(piece_at(p.x)))
            add_safe_moves_to(p.x, side, s, 1);
    }

    if (h > 0 && (p.drop ? l == h : l == h + 1)) pawn_block_slider_lines(t, s);
}

}  // namespace quendo
