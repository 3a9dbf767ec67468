// Plan rules for king-position plans: corner attacks, confined and trapped majors, fork drops,
// back-rank drops.
//
// Squares are written as sente sees them; for gote at() turns a square round (110 - s) and
// oriented() an offset, so one text serves both sides. The few rows that are not the mirror of
// sente's for gote say so where they are built.
#include "plans/rules_king_position.h"

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/fork_squares.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// The examined side as king_plan_setup left it.
struct king_view {
    int side = king_plan_context.side_colour;
    int enemy = king_plan_context.enemy_colour;
    int si = king_plan_context.side_index;
    int ei = king_plan_context.enemy_index;
    int fwd = king_plan_context.forward_step;
    int back = king_plan_context.backward_step;
    // 0 when the king is not on the board.
    int enemy_king = target::king_square(king_plan_context.enemy_colour);
    int own_king = target::king_square(king_plan_context.side_colour);

    const attack_table& map() const { return attack_map.free; }
    int own_count(int s) const { return is_board_square(s) ? map().count(s, si) : 0; }
    int enemy_count(int s) const { return is_board_square(s) ? map().count(s, ei) : 0; }
    int own_first(int s) const { return is_board_square(s) ? map().first(s, si) : 0; }
    int enemy_first(int s) const { return is_board_square(s) ? map().first(s, ei) : 0; }
    bool own_at(int s) const { return target::side_piece_at(s, side); }
    bool enemy_at(int s) const { return target::side_piece_at(s, enemy); }
    bool empty_at(int s) const { return is_board_square(s) && cur_board[s] == empty_code; }
    bool own_kind_at(int s, int kind) const {
        return target::piece_at(s) == make_piece(side, kind);
    }
    bool enemy_kind_at(int s, int kind) const {
        return target::piece_at(s) == make_piece(enemy, kind);
    }
    // A square written as sente sees it, and an offset.
    int at(int s) const { return side ? s : 110 - s; }
    int oriented(int offset) const { return side ? offset : -offset; }
    // The rank as sente would see it (1 at the enemy's back rank).
    int rank_seen(int s) const { return side ? rank_of(s) : 10 - rank_of(s); }
    int held(int kind) const { return hand_count(si, kind); }
    int held_by_enemy(int kind) const { return hand_count(ei, kind); }
};

// A drop of the kind when the side holds one.
void add_drop(const king_view& v, int kind, int to, int score, int reason) {
    if (v.held(kind) > 0) plan_add(hand_slot(v.si, kind), to, score, reason, 0, 0);
}

// The board move, with the promotion bit when promoting is allowed there.
void add_move_promoting(int from, int to, int score, int reason) {
    plan_add(from, promotion_status_at(from, to) != 0 ? promote_to(to) : to, score, reason, 0, 0);
}

// The two corners of the corner groups, as sente sees them: the enemy king's square, its
// knight's and lance's home squares, the square in front of the knight (a) and the square
// beside the knight toward the centre (b).
struct corner {
    int king, knight, lance, a, b;
};
constexpr corner corners[] = {{92, 81, 91, 72, 71}, {12, 21, 11, 32, 31}};

// The corner whose shape holds for the enemy king, or nullptr.
const corner* corner_of(const king_view& v) {
    if (!v.enemy_king) return nullptr;
    for (const corner& c : corners)
        if (v.enemy_king == v.at(c.king) && v.enemy_kind_at(v.at(c.knight), kind_knight) &&
            v.enemy_kind_at(v.at(c.lance), kind_lance))
            return &c;
    return nullptr;
}

bool is_promoted_kind(int kind) {
    return kind >= kind_tokin;
}

bool is_among_attackers(int square, int index, int piece_square) {
    const attack_table& map = attack_map.free;
    for (int i = 0; i < map.count(square, index); ++i)
        if (map.attacker(square, index, i) == piece_square) return true;
    return false;
}

// A pawn, lance or knight (promoted or not, a promoted silver excepted) or the king.
bool is_small_or_king(int kind) {
    const int k = kind == kind_king ? kind_king : kind & 7;
    return k == kind_pawn || k == kind_lance || k == kind_knight || k == kind_king;
}

// Puts the fork piece on its square for the time of the rating and the old byte back on every
// way out.
class piece_on_square {
  public:
    piece_on_square(int square, int code) : square_(square), old_(cur_board[square]) {
        cur_board[square] = static_cast<std::uint8_t>(code);
    }
    ~piece_on_square() { cur_board[square_] = old_; }
    piece_on_square(const piece_on_square&) = delete;
    piece_on_square& operator=(const piece_on_square&) = delete;

  private:
    int square_;
    std::uint8_t old_;
};

// The move (a drop from a hand slot, or a board move, +0x80 promoting) played on the board
// bytes alone for the time of a look at the position after it; the bytes go back on every way
// out. Nothing else (maps, lists, hands) is touched: only board walks read the result.
class board_trial {
  public:
    board_trial(int from, int to) : from_(from), to_(target_of(to)) {
        moved_ = cur_board[from_];
        captured_ = cur_board[to_];
        const int code = promotes(to) ? promote_code(moved_) : moved_;
        cur_board[to_] = static_cast<std::uint8_t>(code);
        if (!is_hand_slot(from_)) cur_board[from_] = empty_code;
    }
    ~board_trial() {
        cur_board[from_] = moved_;
        cur_board[to_] = captured_;
    }
    board_trial(const board_trial&) = delete;
    board_trial& operator=(const board_trial&) = delete;

  private:
    int from_, to_;
    std::uint8_t moved_, captured_;
};

// The attack-square generator's list, copied before the helpers that may refill it run.
struct attack_moves_copy {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];
    void take() {
        count = attack_move_list.count;
        for (int i = 0; i < count; ++i) entry[i] = attack_move_list.entry[i];
    }
};

bool is_drop_of(int from, int kind) {
    return is_hand_slot(from) && kind_of(cur_board[from]) == kind;
}

// Whether an entry of the list (read below that list's own count) has the square as its
// target, or as the attacker of a rook or dragon.
bool capture_list_targets(const capture_list_t& list, int square) {
    const int n = list.count < capture_list_capacity ? list.count : capture_list_capacity;
    for (int i = 0; i < n; ++i)
        if (list.entry[i].target == square) return true;
    return false;
}
bool capture_list_attacks_major(const capture_list_t& list, int square) {
    const int n = list.count < capture_list_capacity ? list.count : capture_list_capacity;
    for (int i = 0; i < n; ++i) {
        if (list.entry[i].attacker != square) continue;
        const int k = target::kind_at(list.entry[i].target);
        if (k == kind_rook || k == kind_dragon) return true;
    }
    return false;
}

// True when the square is the target of an entry of the side's capture list (the side to
// move's, [0]).
bool in_own_capture_list(int square) {
    return capture_list_targets(capture_list[0], square);
}

}  // namespace

void plan_king_corner_gold_bishop() {
    const king_view v;
    const corner* c = corner_of(v);
    if (!c) return;
    const int a = v.at(c->a), b = v.at(c->b);
    if (v.own_kind_at(b, kind_bishop)) {
        if (v.own_count(a) > v.enemy_count(a) && !v.own_at(a)) {
            const int f = v.own_first(a);
            const int k = target::kind_at(f);
            if (k == kind_gold || is_promoted_kind(k))
                plan_add(f, a, 100, plan_reason::gold_drop_72, 0, 0);
        }
        if (v.empty_at(a) && v.own_count(a) >= v.enemy_count(a))
            add_drop(v, kind_gold, a, 100, plan_reason::gold_drop_72);
        return;
    }
    if (!v.own_kind_at(a, kind_gold) || v.enemy_count(b) != 0) return;
    if (!v.own_at(b)) {
        const int f = v.own_first(b);
        const int k = target::kind_at(f);
        if (k == kind_bishop || k == kind_horse)
            add_move_promoting(f, b, 100, plan_reason::gold_drop_72);
    }
    if (v.empty_at(b)) add_drop(v, kind_bishop, b, 100, plan_reason::gold_drop_72);
}

void plan_king_corner_silver_horse() {
    const king_view v;
    const corner* c = corner_of(v);
    if (!c) return;
    // The enemy's two pawns at home in front of the king and the knight.
    const int kf = c->king + 1, lf = c->knight + 2;
    if (!v.enemy_kind_at(v.at(kf), kind_pawn) || !v.enemy_kind_at(v.at(lf), kind_pawn)) return;
    const int a = v.at(c->a), b = v.at(c->b);
    // Reason 80 instead of 81 for sente's silver drop beside the king on 12, and for gote's
    // silver move and drop beside the king on 18 (sente's 92 turned round); gote's drop beside
    // the king on 98 keeps 81. The reasons are not the mirror of each other.
    const bool near_corner = c->king == 12;
    const int move_reason =
        !v.side && !near_corner ? plan_reason::gold_drop_72 : plan_reason::rook_file_push;
    const int drop_reason =
        (v.side != 0) == near_corner ? plan_reason::gold_drop_72 : plan_reason::rook_file_push;
    if (v.own_kind_at(b, kind_silver) && v.own_count(a) > v.enemy_count(a) && !v.own_at(a)) {
        const int f = v.own_first(a);
        const int k = target::kind_at(f);
        if (k == kind_bishop || k == kind_rook)
            plan_add(f, promote_to(a), 100, plan_reason::rook_file_push, 0, 0);
        else if (k == kind_horse || k == kind_dragon)
            plan_add(f, a, 100, plan_reason::rook_file_push, 0, 0);
    }
    if (!v.own_kind_at(a, kind_horse) || v.enemy_count(b) != 0) return;
    if (!v.own_at(b) && target::kind_at(v.own_first(b)) == kind_silver)
        plan_add(v.own_first(b), b, 100, move_reason, 0, 0);
    if (v.empty_at(b)) add_drop(v, kind_silver, b, 100, drop_reason);
}

void plan_king_confined_rook() {
    const king_view v;
    for (int slot : {37, 38}) {
        const int r = cur_piece_list[slot];
        if (!v.enemy_kind_at(r, kind_rook) && !v.enemy_kind_at(r, kind_dragon)) continue;
        sq_list targets;
        move_targets(r, v.enemy, targets);
        bool confined = true;
        for (int i = 0; i < targets.count && confined; ++i)
            if (v.own_count(targets.square[i]) == 0 && file_of(targets.square[i]) != file_of(r))
                confined = false;
        if (!confined) continue;
        const int value = capture_value[kind_of(cur_board[r])];
        const int t = r + v.back;
        if (!is_board_square(t)) continue;
        if (v.empty_at(t) && v.own_count(t) > 0 &&
            (target::kind_at(v.own_first(t)) == kind_pawn || v.own_count(t) >= v.enemy_count(t))) {
            if (v.rank_seen(t) == 2 && v.held(kind_pawn) > 0 && !has_pawn_in_file(t, v.side))
                add_drop(v, kind_pawn, t, value - 2, plan_reason::drop_in_front);
            else
                add_drop(v, kind_lance, t, value - 10, plan_reason::drop_in_front);
        }
        if (v.own_count(t) > 1 && target::kind_at(v.own_first(t)) == kind_lance && v.enemy_at(t))
            plan_add(v.own_first(t), t, value - 10, plan_reason::attack_gold_rook, 0, 0);
    }
}

namespace {

// The outcome of one trap move: fails, or the lowest value the enemy piece's escapes leave
// (start 20), whether it has any escape, and the square of the last direct threat found on
// the way (0 when none).
struct trap_result {
    bool fails = false;
    bool escapes = false;
    int minimum = 20;
    int threat_sq = 0;
};

// Judges the move (from, to) against the enemy piece on d: plays it on the board to list the
// piece's move targets and which of them the side then attacks, puts it back, and rates each
// target by the maps of the position before the move.
trap_result judge_trap(const king_view& v, int from, int to, int d, kept_threat_gains& gains) {
    const auto failed = [] {
        trap_result f;
        f.fails = true;
        return f;
    };
    trap_result r;
    sq_list targets;
    {
        board_trial trial(from, to);
        move_targets(d, v.enemy, targets);
    }
    // Whether the side attacks an escape square once the move is made: asked only of the
    // escapes the loop reaches (it stops at the first that fails), each on the board with the
    // move made again, since the gains below read the board as it stands.
    const auto attacked_after = [&](int square) {
        board_trial trial(from, to);
        return is_attacked(square, v.side) != 0;
    };
    const bool lance = kind_of(cur_board[from]) == kind_lance && !promotes(to);
    const bool pawn_drop = is_drop_of(from, kind_pawn);
    const int piece_value = capture_value[target::kind_at(d)];
    for (int i = 0; i < targets.count; ++i) {
        const int n = targets.square[i];
        // The lance still holds the squares straight in front of it.
        if (lance && line_step_between(target_of(to), n) == v.fwd) continue;
        const bool before = v.own_count(n) > 0;
        const int on_n = capture_value[target::kind_at(n)];
        if (attacked_after(n)) {
            if (!before && on_n > piece_value) return failed();
            const int first = target::kind_at(v.own_first(n));
            const bool contested = v.enemy_count(n) > 1;
            if (target::is_major_kind(first) && contested) {
                const int gain = gains.direct(n);
                if (gain < 1) return failed();
                if (gain < r.minimum) r.minimum = gain;
            } else if (first == kind_king && contested) {
                return failed();
            }
            continue;
        }
        r.escapes = true;
        int gain = gains.direct(n);
        if (gain >= 1) {
            r.threat_sq = threat_square;
        } else {
            gain = gains.line(n);
            if (pawn_drop && target::kind_at(d) == kind_bishop) return failed();
        }
        if (!before && gain < on_n) return failed();
        if (gain < r.minimum) r.minimum = gain;
    }
    return r;
}

// A gold or silver drop more than three steps from both kings.
bool is_far_drop(const king_view& v, int from, int to) {
    return (is_drop_of(from, kind_gold) || is_drop_of(from, kind_silver)) &&
           target::distance(to, v.enemy_king) > 3 && target::distance(to, v.own_king) > 3;
}

bool list_has_trap_drop_to(int to) {
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (is_hand_slot(e.from) && e.to == to && e.reason == plan_reason::attack_major_piece)
            return true;
    }
    return false;
}

// A dropped lance under an enemy that can drop a pawn in its file: some square between the
// lance and d where the enemy attacks more often than the side.
bool lance_line_contested(const king_view& v, int to, int d) {
    for (int q = to + v.fwd; q != d && is_board_square(q); q += v.fwd)
        if (v.enemy_count(q) > v.own_count(q)) return true;
    return false;
}

void trap_one_major(const king_view& v, int d) {
    const int dk = target::kind_at(d);
    gen_attack_moves(d, v.side, 3);
    sort_attack_moves();
    attack_moves_copy moves;
    moves.take();
    // Every move is judged by the escapes of d on the position as it stands, which nothing in
    // this loop changes: each escape's threat gains are worked out once.
    kept_threat_gains gains(d);
    int added = 0;
    for (int i = 0; i < moves.count && added < 5; ++i) {
        const attack_move_entry& e = moves.entry[i];
        if (e.score < 50) break;
        const int from = e.from, to = e.to, t = target_of(to);
        const int mover = target::kind_at(from);
        if (!is_hand_slot(from) && target::is_major_kind(mover) &&
            (v.enemy_count(t) > 0 || v.enemy_count(d) > 0))
            continue;
        if (game_stage == 3 && is_far_drop(v, from, t) && list_has_trap_drop_to(to)) continue;
        if (cur_board[t] != empty_code && target::kind_at(t) != kind_pawn) continue;
        if (threat_value(from, to) > 0) continue;
        if (is_drop_of(from, kind_lance) && v.held_by_enemy(kind_pawn) > 0 &&
            !has_pawn_in_file(t, v.enemy) && lance_line_contested(v, t, d))
            continue;
        const trap_result r = judge_trap(v, from, to, d, gains);
        if (r.fails) continue;
        if (!r.escapes) {
            plan_add(from, to, capture_value[dk], plan_reason::attack_major_piece, d, 0);
            ++added;
            continue;
        }
        if (r.minimum < (game_stage == 3 ? 3 : 1)) continue;
        plan_add(from, to, r.minimum, plan_reason::attack_major_piece, d, r.threat_sq);
        ++added;
    }
}

}  // namespace

void plan_king_trap_major() {
    refresh_cur_pointers();
    const king_view v;
    for (int slot = 35; slot <= 38; ++slot) {
        const int d = cur_piece_list[slot];
        const int dk = target::kind_at(d);
        if (!v.enemy_at(d) || !target::is_major_kind(dk)) continue;
        if (capture_list_targets(capture_list[0], d)) continue;
        if ((dk == kind_bishop || dk == kind_horse) &&
            capture_list_attacks_major(capture_list[1], d))
            continue;
        trap_one_major(v, d);
    }
}

int king_fork_value(int from, int to, int /*type*/) {
    refresh_cur_pointers();
    const king_view v;
    const int sq = target_of(to);
    const bool drop = is_hand_slot(from);
    if (!is_board_square(sq) || (!drop && !is_board_square(from)) || from == sq) return 0;
    if (cur_board[sq] != empty_code && !v.enemy_at(sq)) return 0;
    const int on_from = cur_board[from];
    if (!is_piece(on_from) || owner_of(on_from) != v.side) return 0;
    int piece = on_from, gain = 0;
    if (promotes(to)) {
        gain = promo_gain[kind_of(on_from)];
        piece = promote_code(on_from);
    } else if (kind_of(on_from) == kind_pawn) {
        return 0;
    }
    const int km = kind_of(piece);
    const int b = capture_value[km];
    const int stage = game_stage;
    const int ek = v.enemy_king, ok = v.own_king;

    sq_list targets;
    {
        piece_on_square placed(sq, piece);
        move_targets(sq, v.side, targets);
    }
    const bool may_promote = stage <= 1 || (stage == 2 && cur_ply <= 4);
    // Only an enemy piece, or a square where taking would promote, is ever rated, and the fork
    // must hit the king or a major piece: without two such targets, one of them serious, the
    // answer is 0 whatever the rest finds. Most tries fail this, so it is counted first.
    {
        int rated = 0;
        bool serious_seen = false;
        for (int i = 0; i < targets.count; ++i) {
            const int x = targets.square[i];
            const int code = cur_board[x];
            if (is_piece(code)) {
                const int k = kind_of(code);
                serious_seen = serious_seen || k == kind_king || target::is_major_kind(k);
                ++rated;
            } else if (gain != 0 || (may_promote && promotion_status_nodrop(sq, x, piece) > 0)) {
                ++rated;
            }
        }
        if (rated < 2 || !serious_seen) return 0;
    }
    bool serious = false;
    int best = 0, second = 0, best_sq = 0, second_sq = 0;
    for (int i = 0; i < targets.count; ++i) {
        const int x = targets.square[i];
        const int k = target::kind_at(x);
        const int oc = v.own_count(x), ec = v.enemy_count(x);
        if (best_gain > 24 && in_own_capture_list(x)) continue;
        if (stage == 3 && k >= kind_bishop && oc > 0 &&
            is_small_or_king(target::kind_at(v.own_first(x))))
            continue;
        if (stage >= 2 && (k == kind_lance || k == kind_knight) &&
            target::file_distance(x, ek) > 4 &&
            ((ec == 0 && oc > 0) || (stage == 3 && drop && (km == kind_gold || km == kind_silver))))
            continue;
        if (k == kind_king || target::is_major_kind(k)) serious = true;

        const int m =
            may_promote && promotion_status_nodrop(sq, x, piece) > 0 ? promo_gain[km] : gain;
        if (k == 0 && m == 0) continue;
        if (k == kind_pawn && ((stage == 2 && m == 0) || (stage == 3 && (m == 0 || m == gain))))
            continue;
        if (!drop && is_among_attackers(x, v.si, from)) continue;
        const int value_x = capture_value[k];
        if (!(value_x >= b || oc >= ec) || k == km) continue;
        int c = m + value_x;
        if (target::distance(x, ok) <= 2) c += 5;
        if (oc < ec) {
            c -= b;
        } else if (ec > 0) {
            const int e = capture_value[target::kind_at(v.enemy_first(x))];
            if (e < b) c += e - b;
        }
        const bool same_line = best_sq != 0 && step_between(sq, best_sq) == step_between(sq, x);
        if (c > best) {
            if (!same_line) {
                second = best;
                second_sq = best_sq;
            }
            best = c;
            best_sq = x;
        } else if (c > second && !same_line) {
            second = c;
            second_sq = x;
        }
    }

    // A rook between its two targets on one file: the enemy drops a lance in front of it when
    // it covers a square on the way to the target ahead.
    if ((km & 7) == kind_rook && hand_count(v.ei, kind_lance) > 0 && best_sq && second_sq &&
        file_of(best_sq) == file_of(sq) && file_of(second_sq) == file_of(sq) &&
        (best_sq < sq) != (second_sq < sq)) {
        const int ahead = step_between(sq, best_sq) == v.fwd ? best_sq : second_sq;
        for (int s = sq + v.fwd; s != ahead && is_board_square(s); s += v.fwd)
            if (v.enemy_count(s) > 0) return 0;
    }
    if (!serious || second <= gain) return 0;
    king_plan_context.fork_best_sq = static_cast<std::uint8_t>(best_sq);
    king_plan_context.fork_second_sq = static_cast<std::uint8_t>(second_sq);
    // The enemy may take the fork piece: the fork then wins at most what that capture costs.
    if (v.enemy_count(sq) > 0) {
        int cap = capture_value[target::kind_at(v.enemy_first(sq))] - b;
        if (drop && v.own_count(sq) > 0) {
            const int a = v.own_first(sq);
            if (promotion_status_at(a, sq) != 0) cap += promo_gain[target::kind_at(a)];
        }
        if (cap < second) second = cap;
    }
    return second;
}

namespace {

// king_fork_may_pay for the tries of one rule call on one board: the enemy squares are found
// on the first try that needs them.
class king_fork_bound {
  public:
    bool may_pay(int from, int to) {
        const int piece = fork_stepper(from, to);
        if (piece == 0) return slider_may_pay(from, to);
        const int sq = to;
        const int si = king_plan_context.side_index;
        find_enemies();
        const fork_square_set& reach = fork_stepper_reach(piece, si, sq);
        // The fork must hit the king or a major piece, and rate two targets: enemy pieces, and
        // early in the game, for a piece that may still promote, squares where taking
        // promotes (in the zone, or any once the piece stands there).
        if (!share_one(reach, serious_)) return false;
        fork_square_set rated = enemies_;
        const int stage = game_stage;
        if (stepper_may_promote(piece) && (stage <= 1 || (stage == 2 && cur_ply <= 4))) {
            if (in_promotion_zone(king_plan_context.side_colour, sq)) return true;
            rated = rated | fork_reach.zone[si];
        }
        return share_two(reach, rated);
    }

  private:
    // A piece that moves along lines and does not promote: king_fork_value's count of rated
    // targets (two, one of them the king or a major piece), walked on the board without the
    // list. Anything else goes to the rating. Out of line, so that the stepping pieces' test
    // stays small.
    [[gnu::noinline]] bool slider_may_pay(int from, int to) {
        if (promotes(to) || !is_board_square(to) || from == to) return true;
        const int piece = cur_board[from];
        const int side = king_plan_context.side_colour, si = king_plan_context.side_index;
        if (!is_piece(piece) || owner_of(piece) != side) return true;
        if (!is_hand_slot(from) && !is_board_square(from)) return true;
        // Early in the game an empty target is rated where taking on it would promote: for an
        // unpromoted piece a target in the zone, or any once the piece stands in it.
        const int stage = game_stage;
        const bool zone_rated =
            (stage <= 1 || (stage == 2 && cur_ply <= 4)) && !(piece & promoted_bit);
        const bool all_rated = zone_rated && in_promotion_zone(side, to);
        // The enemy king and major pieces are few: most squares have none on the piece's lines,
        // and then no walk can find one.
        find_enemies();
        if (!share_one(slider_reach_superset(kind_of(piece), to), serious_)) return false;
        return fork_targets_rate_two(si, piece, to, 0, zone_rated, all_rated, true);
    }

    void find_enemies() {
        if (found_) return;
        const int si = king_plan_context.side_index;
        enemies_ = enemy_squares(si, enemy_piece);
        serious_ = enemy_squares(si, enemy_major_or_king);
        found_ = true;
    }

    bool found_ = false;
    fork_square_set enemies_, serious_;
};

}  // namespace

bool king_fork_may_pay(int from, int to) {
    refresh_cur_pointers();
    king_fork_bound bound;
    return bound.may_pay(from, to);
}

void plan_king_fork_drops(int first_only) {
    refresh_cur_pointers();
    const king_view v;
    // The kinds in hand, knight to rook: the hands do not change while the squares are tried.
    int held[kind_rook - kind_knight + 1];
    int held_count = 0;
    for (int m = kind_knight; m <= kind_rook; ++m)
        if (v.held(m) > 0) held[held_count++] = m;
    if (held_count == 0) return;
    const int stage = game_stage;
    const int threshold = stage <= 1 ? 9 : stage == 2 ? 14 : 17;
    const bool crowded_late = stage >= 2 && cur_ply > 1;
    int weak_bishop = 0, weak_rook = 0;
    king_fork_bound bound;
    // The squares in the side's own order (gote's from 99 down), so that gote's plans and the
    // first one kept are sente's turned round. The empty ones the enemy attacks at most once
    // are gathered first, without a branch per square (king_fork_value puts back the board it
    // changes for a try before it returns).
    std::uint8_t squares[81];
    int n = 0;
    for (int file = 10; file <= 90; file += 10) {
#pragma GCC unroll 9
        for (int seen = file + 1; seen <= file + 9; ++seen) {
            const int s = v.at(seen);
            squares[n] = static_cast<std::uint8_t>(s);
            n += (cur_board[s] == empty_code) & (v.map().cell[s][v.ei].count <= 1);
        }
    }
    for (int i = 0; i < n; ++i) {
        const int s = squares[i];
        const int ec = v.enemy_count(s);
        const bool king_only =
            ec == 1 && target::kind_at(v.enemy_first(s)) == kind_king && v.own_count(s) > 0;
        if (ec != 0 && !king_only) continue;
        for (int h = 0; h < held_count; ++h) {
            const int m = held[h];
            // Of the kinds dropped here only a knight can be refused an empty board square (on
            // the last two ranks, where it could not move).
            if (m == kind_knight && !can_place_piece(m, s, v.side)) continue;
            const int slot = hand_slot(v.si, m);
            if (!bound.may_pay(slot, s)) continue;
            int value = king_fork_value(slot, s, 0);
            if (value <= threshold) continue;
            if (m == kind_bishop && value <= promo_gain[kind_bishop]) {
                if (++weak_bishop >= 5 && crowded_late) continue;
                value /= 2;
            } else if (m == kind_rook && value <= promo_gain[kind_rook]) {
                if (++weak_rook >= 5 && crowded_late) continue;
                value /= 2;
            }
            plan_add(slot, s, value > 255 ? 255 : value, plan_reason::fork_drop,
                     king_plan_context.fork_best_sq, 0);
            if (first_only && plan_list.count > 0) return;
        }
    }
}

void plan_king_silver_beside() {
    const king_view v;
    const int k = v.enemy_king;
    if (!k) return;
    // Sente looks at the enemy king on 22 or 88; gote at 88 or 28, which is not the turned
    // round pair of sente's squares.
    const bool placed = v.side ? (k == 22 || k == 88) : (k == 88 || k == 28);
    if (!placed || v.held(kind_silver) == 0 || v.held(kind_gold) == 0) return;
    const int beyond = k + v.fwd;
    if (v.enemy_count(beyond) > 1) return;
    if (!v.enemy_kind_at(beyond, kind_lance) && !v.enemy_kind_at(beyond, kind_knight)) return;
    for (int d : {10, -10}) {
        const int step = v.oriented(d);
        const int between = beyond + step, far = beyond + 2 * step, beside = k + step;
        if (!is_board_square(between) || !is_board_square(far)) continue;
        if (!v.own_kind_at(far, kind_dragon) && !v.own_kind_at(far, kind_horse)) continue;
        if (!v.empty_at(between) || v.enemy_count(between) > 1) continue;
        if (!v.empty_at(beside) || v.enemy_count(beside) >= 2) continue;
        add_drop(v, kind_silver, beside, 40, plan_reason::silver_beside_king);
    }
}

void plan_king_side_capture_group() {
    // The mid order's rule reads plan_context: it is set to this side for the call and put
    // back afterwards, so a detection in progress keeps its own context.
    const plan_context_t saved = plan_context;
    plan_context.forward_step = king_plan_context.forward_step;
    plan_context.backward_step = king_plan_context.backward_step;
    plan_context.own_king_sq = king_plan_context.own_king_sq;
    plan_context.enemy_king_sq = king_plan_context.enemy_king_sq;
    plan_context.side_colour = king_plan_context.side_colour;
    plan_context.side_index = static_cast<std::uint8_t>(king_plan_context.side_index);
    plan_context.enemy_colour = king_plan_context.enemy_colour;
    plan_context.enemy_index = king_plan_context.enemy_index;
    struct restore {
        const plan_context_t& saved;
        ~restore() { plan_context = saved; }
    } guard{saved};
    // The king slot may hold a stale square in a position without that king.
    if (!target::king_square(plan_context.enemy_colour)) return;
    plan_king_side_capture_hub();
}

void plan_king_backrank_drops() {
    const king_view v;
    const int k = v.enemy_king;
    if (!k || game_stage < 2 || v.rank_seen(k) != 1) return;
    const int golds = v.held(kind_gold), silvers = v.held(kind_silver);
    const int bishops = v.held(kind_bishop);
    if (!(golds > 0 && bishops > 0) && golds + silvers < 2) return;
    const int p = k + 2 * v.back;
    if (v.empty_at(p) && v.own_count(p) >= v.enemy_count(p)) {
        for (int kind : {kind_silver, kind_gold, kind_bishop})
            add_drop(v, kind, p, 30, plan_reason::backrank_drop);
        return;
    }
    for (int d : {10, -10}) {
        const int s = p + v.oriented(d);
        if (!v.empty_at(s) || v.own_count(s) < v.enemy_count(s)) continue;
        add_drop(v, silvers > 0 ? kind_silver : kind_gold, s, 30, plan_reason::backrank_drop);
        add_drop(v, kind_bishop, s, 30, plan_reason::backrank_drop);
    }
}

}  // namespace quendo
