/*
 * Scores a move by what it would threaten next: it places the moved piece on its target, lists the
 * squares it then attacks, values each as a follow-up capture or promotion, and adds the two best.
 * estimate_move_value checks the input and hands over to the estimate class, whose run goes
 * through base value, early rejections and targets in that order. The attack maps, pins, capture
 * lists, king danger and game stage are read as they stand for the position before the move, so
 * they must be current. Besides the result, a call leaves move_value_gives_check and
 * move_value_best_target for the caller.
 */
#include "search/move_estimate.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

// far_endgame_square answers 0 while this is below 500, so at its starting value that test is off.
int root_eval_sum = 0;

namespace {

// An empty square is worth 0, so callers can add the value of a target or a captured piece without
// testing for one.
int cv(int code) {
    return is_piece(code) ? capture_value[code & 0x0F] : 0;
}
int pg(int code) {
    return promo_gain[code & 0x0F];
}
// Off-board squares, including the 0 used for a king that was not found, give 99: tests for "far"
// then hold and tests for "near" fail.
int dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
int file_dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? std::abs(file_of(a) - file_of(b)) : 99;
}
int free_count(int square, int side) {
    return attack_map.free.count(square, side_index(side));
}
bool is_big_kind(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}
bool is_heavy_kind(int kind) {
    return kind == kind_silver || kind == kind_gold || kind == kind_bishop || kind == kind_rook ||
           kind == kind_promoted_lance || kind == kind_promoted_knight ||
           kind == kind_promoted_silver || kind == kind_horse || kind == kind_dragon;
}
bool is_enemy_at(int square, int side) {
    return is_board_square(square) && is_enemy_piece(cur_board[square], side);
}
// The square n ranks ahead of sq for the side (towards rank 1 for sente), 0 off the board.
int ranks_ahead(int side, int sq, int n) {
    const int r = rank_of(sq) + (side ? -n : n);
    return r >= 1 && r <= 9 ? make_square(file_of(sq), r) : 0;
}
int square_at(int f, int r) {
    return f >= 1 && f <= 9 && r >= 1 && r <= 9 ? make_square(f, r) : 0;
}
// The piece list is believed only when the board shows the king on that square. Otherwise the
// answer is 0, which the distance helpers turn into 99.
int king_on_board(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// One pattern for a pawn arriving on `to`. Row {sente, 15, ...} asks for the gote king on files 7
// to 9, the sente king on files 4 to 9, and no gote piece other than a pawn on 14 or 13. A 0 in
// clear is an unused place.
struct edge_pawn_row {
    int side;
    int to;
    int enemy_file_lo, enemy_file_hi;
    int own_file_lo, own_file_hi;
    int clear[4];
};
// An edge pawn pushed on the side away from the fight while the attack is on elsewhere, from
// this weight of danger to the own king up.
constexpr int edge_pawn_min_weight = 7;
constexpr edge_pawn_row edge_pawn_rows[] = {
    {sente, 14, 7, 9, 4, 9, {13, 12, 23, 22}}, {sente, 15, 7, 9, 4, 9, {14, 13, 0, 0}},
    {sente, 16, 7, 9, 4, 9, {15, 14, 0, 0}},   {sente, 94, 1, 3, 1, 6, {93, 92, 83, 82}},
    {sente, 95, 1, 3, 1, 6, {94, 93, 0, 0}},   {sente, 96, 1, 3, 1, 6, {95, 94, 0, 0}},
    {gote, 14, 7, 9, 4, 9, {15, 16, 0, 0}},    {gote, 15, 7, 9, 4, 9, {16, 17, 0, 0}},
    {gote, 16, 7, 9, 4, 9, {17, 18, 27, 28}},  {gote, 94, 1, 3, 1, 6, {95, 96, 0, 0}},
    {gote, 95, 1, 3, 1, 6, {96, 97, 0, 0}},    {gote, 96, 1, 3, 1, 6, {97, 98, 87, 88}},
};

// One pattern of a defender leaving `from`. In row {sente, 28, ...} a silver or gold goes to 37 or
// 17 while a gote rook stands on 26 and 27 is empty; it matches when 29 is covered less than once.
// A 0 in `to` is an unused place.
struct castle_gap_row {
    int side;
    int from;
    bool gold_only;
    int to[2];
    int target;
    int gap;
    int guard;
    int guard_limit;  // true when the mover covers `guard` fewer times than this
};
// A silver or gold leaving its castle square with an enemy rook two squares off: the rook
// would come in through the gap unless the corner stays covered.
constexpr castle_gap_row castle_gap_rows[] = {
    {gote, 22, false, {33, 13}, 24, 23, 21, 1},  {gote, 82, false, {73, 93}, 84, 83, 81, 1},
    {gote, 32, true, {33, 0}, 24, 23, 22, 2},    {gote, 72, true, {73, 0}, 84, 83, 82, 2},
    {sente, 28, false, {37, 17}, 26, 27, 29, 1}, {sente, 88, false, {77, 97}, 86, 87, 89, 1},
    {sente, 38, true, {37, 0}, 26, 27, 28, 2},   {sente, 78, true, {77, 0}, 86, 87, 88, 2},
};

// The rook squares the rows watch, by square: the estimate asks about every target of every
// move, and only these four can match a row.
constexpr std::array<bool, 128> castle_gap_targets = [] {
    std::array<bool, 128> targets{};
    for (const castle_gap_row& row : castle_gap_rows) targets[row.target] = true;
    return targets;
}();

}  // namespace

// Enemy here means gote, whichever side is moving: codes 2 to 0x7F are gote's pieces above the
// pawn.
int enemy_nonpawn_on(int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int code = cur_board[square];
    return code >= 2 && code <= 0x7F ? 1 : 0;
}

// The counterpart for sente, whose pawn is 0x81. The wall code also lies above that and has to be
// excluded.
int sente_nonpawn_on(int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int code = cur_board[square];
    return code > 0x81 && code != wall_code ? 1 : 0;
}

// Returns 1 when the push fits a row, which makes the estimate 0. It covers moves and drops alike,
// since cur_board holds the piece code at hand slots too.
int edge_pawn_push_idle(int side, int from, int to) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (king_danger_state.own_weight < edge_pawn_min_weight || promotes(to)) return 0;
    const int t = target_of(to);
    if (!is_board_square(t) || cur_board[t] != empty_code) return 0;
    if ((!is_board_square(from) && !is_hand_slot(from)) || kind_of(cur_board[from]) != kind_pawn)
        return 0;
    const int own = king_danger_state.own_king, enemy = king_danger_state.enemy_king;
    if (!is_board_square(own) || !is_board_square(enemy)) return 0;
    const int sente_king = side ? own : enemy, gote_king = side ? enemy : own;
    // A king that has advanced into the far three ranks no longer fits the rows, which assume both
    // kings on their own side.
    if (rank_of(sente_king) < 4 || rank_of(gote_king) > 6) return 0;
    // Without a pawn in hand or a capture to gain from, the push is not treated as idle.
    if (hand_count(side_index(side), kind_pawn) == 0 && own_best_gain == 0) return 0;
    for (const edge_pawn_row& row : edge_pawn_rows) {
        if (row.side != side || row.to != t) continue;
        // A side and target square occur in one row at most, so a failed condition can answer 0
        // without trying the rest.
        const int ef = file_of(enemy), of = file_of(own);
        if (ef < row.enemy_file_lo || ef > row.enemy_file_hi || of < row.own_file_lo ||
            of > row.own_file_hi)
            return 0;
        for (int sq : row.clear)
            if (sq && (side ? enemy_nonpawn_on(sq) : sente_nonpawn_on(sq))) return 0;
        return 1;
    }
    return 0;
}

// Returns 1 for a square away from both kings with no stronger enemy kind nearby. Near the enemy
// king needs both a distance below 4 and a rank difference below 3, so a square at distance 3 but
// three ranks away still counts as far.
int far_endgame_square(int side, int square) {
    refresh_cur_pointers();
    if (game_stage != 3 || root_eval_sum < 500 || !is_board_square(square)) return 0;
    const int own = king_danger_state.own_king, enemy = king_danger_state.enemy_king;
    if (dist(square, own) < 4) return 0;
    const bool near_enemy = dist(square, enemy) < 4 && is_board_square(enemy) &&
                            std::abs(rank_of(square) - rank_of(enemy)) < 3;
    if (near_enemy) return 0;
    return near_enemy_max_kind(side, square) < 2 ? 1 : 0;
}

int castle_gap_exception(int side, int from, int to, int target) {
    refresh_cur_pointers();
    // The range test comes first because target indexes a table of 128.
    if (target < 0 || target >= 128 || !castle_gap_targets[target]) return 0;
    side = side ? sente : gote;
    const int t = target_of(to);
    for (const castle_gap_row& row : castle_gap_rows) {
        if (row.side != side || row.from != from || row.target != target) continue;
        if (t != row.to[0] && t != row.to[1]) continue;
        const int code = cur_board[from];
        if (!is_side_piece(code, side)) continue;
        const int kind = kind_of(code);
        if (kind != kind_gold && (row.gold_only || kind != kind_silver)) continue;
        if (cur_board[row.gap] != empty_code) continue;
        if (cur_board[target] != make_piece(opponent_of(side), kind_rook)) continue;
        // The count is taken before the move, so the mover's own cover of the guard square is
        // included if it has any.
        if (free_count(row.guard, side) < row.guard_limit) return 1;
    }
    return 0;
}

namespace {

// One call of the estimate: its context and the board write it must undo.
class estimate {
  public:
    // Collects what the later steps share. The enemy king is checked against the board, while the
    // own king comes from king_danger_state and may be off the board, so its users test it or rely
    // on the distance of 99.
    estimate(int from, int to, int side)
        : from_(from), to_(target_of(to)), promote_(promotes(to)), side_(side ? sente : gote) {
        enemy_ = opponent_of(side_);
        si_ = side_index(side_);
        ei_ = side_index(enemy_);
        drop_ = is_hand_slot(from);
        code_ = cur_board[from];
        kind_ = kind_of(code_);
        m_ = cv(code_);
        ke_ = king_on_board(enemy_);
        ko_ = king_danger_state.own_king;
        // A king in or beside its corner is treated as standing on the castle square next to it: a
        // sente king on 19 or 18 counts as on 28. filters measures files from there, and corner_
        // raises the pawn promotion bonus in threat_on.
        adjusted_ = ke_;
        if (enemy_ == sente) {
            if (ke_ == 18 || ke_ == 19) adjusted_ = 28;
            if (ke_ == 98 || ke_ == 99) adjusted_ = 88;
        } else {
            if (ke_ == 11 || ke_ == 12) adjusted_ = 22;
            if (ke_ == 91 || ke_ == 92) adjusted_ = 82;
        }
        corner_ = adjusted_ != ke_;
        saved_ = cur_board[to_];
    }

    int run() {
        // The edge-pawn rule answers 0 below its weight of danger, nearly always; that test is
        // made here before the call.
        if (king_danger_state.own_weight >= edge_pawn_min_weight &&
            edge_pawn_push_idle(side_, from_, promote_ ? to_ | promote_flag : to_))
            return 0;
        base_value_of_move();
        released_pin();
        // Needed before quiet_pawn_push and filters, which both use the distance to the nearer
        // king.
        dk_ = std::min(dist(to_, ke_), dist(to_, ko_));
        if (quiet_pawn_push()) return 0;
        // A drop is far when it is at least 5 from the enemy king and either at least 5 from the
        // own king or three ranks behind it. With the sente king on rank 5, that means rank 8 or
        // 9.
        far_drop_ = drop_ && dist(to_, ke_) >= 5 &&
                    (dist(to_, ko_) >= 5 ||
                     (is_board_square(ko_) &&
                      (side_ ? rank_of(to_) - rank_of(ko_) : rank_of(ko_) - rank_of(to_)) >= 3));

        placed_ = static_cast<std::uint8_t>(promote_ ? promote_code(code_) : code_);
        // The piece is on the board only while its targets are listed. The mover still stands on
        // its origin and the maps are not updated, which is why threat_on handles a captured
        // defender and a line opened behind a pawn itself. The restore must come before the loop,
        // whose tests read the old board.
        cur_board[to_] = placed_;
        sq_list targets;
        move_targets(to_, side_, targets);
        cur_board[to_] = saved_;

        int best = 0, second = 0;
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            int v = 0;
            if (!threat_on(t, v)) continue;
            if (v > best) {
                second = best;
                best = v;
                // Written only when a target takes the lead, so on a tie the earlier one stays.
                // With no positive threat it keeps its previous value, so it belongs to this move
                // only when the result is above 0.
                move_value_best_target = t;
            } else if (v > second) {
                second = v;
            }
        }
        const int sum = best + second;
        // Results above 150 are lowered by 50, so 160 becomes 110 while 150 stays 150.
        return sum > 150 ? sum - 50 : sum;
    }

  private:
    bool silver_gold_drop() const { return drop_ && (kind_ == kind_silver || kind_ == kind_gold); }

    // Sums what the move gains at once: the captured piece, the promotion, and small corrections.
    // A piece promoting from inside the zone loses 2, and this is tested first, so a rook gets its
    // 3 only when it comes from outside. A dropped bishop or rook gains 2 in the far camp and
    // loses 2 in its own.
    void base_value_of_move() {
        b_ = cv(saved_);
        if (promote_) {
            b_ += pg(code_);
            if (!drop_ && in_promotion_zone(side_, from_))
                b_ -= 2;
            else if (kind_ == kind_rook)
                b_ += 3;
        }
        if (drop_ && (kind_ == kind_bishop || kind_ == kind_rook)) {
            if (in_promotion_zone(side_, to_)) b_ += 2;
            if (in_promotion_zone(enemy_, to_)) b_ -= 2;
        }
    }

    // A board move whose origin pins the enemy's first defender of `to`: the pin holds after
    // the capture, so that defender does not count and the mover is not lost for it.
    void released_pin() {
        if (drop_) return;
        // Applies only when the side has exactly one more free attacker of the square than the
        // enemy has free defenders, for example 2 against 1. Equal full and free counts then mean
        // that no defender is held by a pin.
        if (free_count(to_, enemy_) != free_count(to_, side_) - 1) return;
        if (attack_map.full.count(to_, ei_) == attack_map.free.count(to_, ei_)) return;
        const pin_list_t& pins = pin_list[ei_];
        for (int i = 0; i < pins.count; ++i) {
            if (pins.entry[i].pinner != from_) continue;
            if (pins.entry[i].square == attack_map.full.first(to_, ei_)) b_ -= m_;
            return;
        }
    }

    bool quiet_pawn_push() const {
        if (saved_ != empty_code || (game_stage != 2 && game_stage != 3) || kind_ != kind_pawn)
            return false;
        // A pawn on the board already counts itself as covering the square ahead, so one cover
        // still means unsupported; for a drop the limit is 0.
        if (free_count(to_, side_) > (drop_ ? 0 : 1)) return false;
        const int d1 = attack_map.free.first(to_, ei_);
        // The push is dismissed only when an enemy pawn is the first to take it and both kings are
        // more than 5 away.
        if (!d1 || kind_of(cur_board[d1]) != kind_pawn || dk_ <= 5) return false;
        // An enemy piece ahead of the pawn, from two ranks beyond it to the enemy's back rank,
        // keeps the push worth a look (no such ranks: nothing keeps it).
        const int f0 = file_of(to_);
        // A sente pawn arriving on rank 5 looks at ranks 3 to 1 on its own and the neighbouring
        // files, a gote pawn at ranks 7 to 9. square_at gives 0 beyond the edge, which is_enemy_at
        // rejects.
        const int first = rank_of(to_) + (side_ ? -2 : 2);
        const int last = side_ ? 1 : 9;
        const int step = side_ ? -1 : 1;
        for (int r = first; side_ ? r >= last : r <= last; r += step)
            for (int f = f0 - 1; f <= f0 + 1; ++f)
                if (is_enemy_at(square_at(f, r), side_)) return false;
        return true;
    }

    // Steps 8 to 12 for one attacked square; false when it is skipped.
    bool threat_on(int t, int& v_out) {
        const int c = cur_board[t];
        const int k = is_piece(c) ? kind_of(c) : 0;
        // Set before the rejections below, so a check is reported even when the king's square adds
        // no value.
        if (k == kind_king) move_value_gives_check = 1;

        // The moved piece's status from `to` onward, its code given rather than written onto
        // the board and read back; promotion_status's own tests, inline for every target.
        const int mover = (placed_ & 0x0F) | side_;
        const int status =
            is_drop_from(to_) || promotes(t) ? promo_never : promotion_status_nodrop(to_, t, mover);
        // An empty square the piece cannot promote on is no threat, whatever the filters say;
        // most targets are such squares, so they skip the filters' list scans.
        if (status == promo_never && c == empty_code) return false;
        bool halve = false, far = false, threatened = false;
        if (!filters(t, c, k, halve, far, threatened)) return false;

        // Threat base and promotion flag, with the moved piece on `to`.
        int b2 = b_;
        // True when the follow-up to t counts as a promotion. It can be true without the gain
        // being added to b2, and formula still uses it then.
        bool p = false;
        const int moved_kind = kind_of(placed_);
        if (status == promo_never) {
            // A piece on t (empty squares were left above): no promotion on the way.
        } else if ((moved_kind == kind_lance || moved_kind == kind_knight) &&
                   (rank_of(t) == 1 || rank_of(t) == 9) && file_dist(t, ke_) > 3) {
        } else {
            p = true;
            if (game_stage == 3 && saved_ == empty_code &&
                (moved_kind == kind_lance || moved_kind == kind_knight ||
                 moved_kind == kind_silver) &&
                near_enemy_max_kind(side_, t) < 4) {
            } else {
                b2 = b_ + pg(placed_);
                if (moved_kind == kind_pawn && corner_ && king_zone_attack_level(side_, t) > 0)
                    b2 += 5;
            }
        }

        int ns = free_count(t, side_);
        const int ne = free_count(t, enemy_);
        const int s1 = attack_map.free.first(t, si_);
        const int d1 = attack_map.free.first(t, ei_);
        int extra = 0;
        // A pawn stepping forward may open the line of a lance, rook or dragon that covers its
        // origin. Finding one among the first two attackers adds one supporter on t, and finding
        // two still adds one.
        if (!drop_ && kind_ == kind_pawn) {
            for (int i = 0; i < 2; ++i) {
                const int x = attack_map.free.attacker(from_, si_, i);
                const int xk = x ? kind_of(cur_board[x]) : 0;
                if (xk == kind_lance || xk == kind_rook || xk == kind_dragon) extra = 1;
            }
        }
        ns += extra;

        int v = 0;
        // The extra supporter does not satisfy this test alone; an attacker from the map is needed
        // too. Such a pawn-backed promotion next to enemy pieces skips the exchange and
        // already-attacked tests below.
        if (ns >= 1 + extra && s1 && (kind_of(cur_board[s1]) == kind_pawn || kind_ == kind_pawn) &&
            promotion_status_at(s1, t) != promo_never && enemy_piece_near(side_, t)) {
            v = formula(t, c, k, b2, ns, ne, s1, d1, p, far, halve, true);
        } else {
            if (c == empty_code && b2 == 0) return false;
            // In stage 3 an empty square is worth little. A pawn with a gain or plan in hand must
            // aim near the enemy king and then earns 2, and other pieces are dropped from depth 2
            // on.
            if (game_stage == 3 && c == empty_code) {
                if (kind_ == kind_pawn) {
                    if (own_best_gain > 2 || plan_cache[0].count > 0) {
                        if (king_zone_attack_level(side_, t) <= 1 || far_endgame_square(side_, t))
                            return false;
                        b2 += 2;
                    }
                } else if (search_depth >= 2) {
                    return false;
                }
            } else if (search_depth >= 2 && drop_ && kind_ == kind_bishop && b2 == 0 &&
                       (k == kind_pawn || k == kind_tokin || k == kind_king)) {
                return false;
            }
            const int w =
                cv(c) + ((k == kind_silver || k == kind_gold) && dist(t, ke_) <= 3 ? 5 : 0);
            // The threat counts when the target is worth the piece or the side has the
            // square at least as often as the enemy.
            bool counts = w >= m_ || ne <= ns;
            if (!counts) {
                // The first defender is worth at least the mover and the first attacker together,
                // so the exchange pays although the side is outnumbered. With values 10, 3 and 5,
                // q is 2, which becomes 4 at depth 0 or 1.
                const int q = cv(cur_board[d1]) - cv(cur_board[s1]) - m_;
                if (ns >= 1 && q >= 0) {
                    v_out = q + (search_depth <= 1 ? 2 : 0);
                    if (threatened) v_out = 2 * v_out / 3;
                    return true;
                }
                if (ne == 1 && d1 == to_) {
                    counts = true;  // the captured piece was the only defender
                } else if (ne == 1 && threat_value(d1, t) > 0 &&
                           cv(c) - m_ + threat_value(d1, t) > 0) {
                    v = cv(c) - m_ + threat_value(d1, t);
                } else if (cur_ply == 0 && kind_ == kind_knight && k == kind_lance) {
                    v = 1;
                } else {
                    return false;
                }
            }
            if (counts) {
                // The extra supporter is taken off again, since it has no entry in the map and the
                // loop there must stay within the map's count.
                if (already_attacked(t, ns - extra, ne)) return false;
                v = formula(t, c, k, b2, ns, ne, s1, d1, p, far, halve, false);
            }
        }
        if (threatened) v = 2 * v / 3;
        v_out = v;
        return true;
    }

    // The piece attacked t already from its origin, or the lone full-map defender of t is
    // pinned by it: the move adds no threat there.
    bool already_attacked(int t, int ns, int ne) const {
        // A dropped piece had no origin to attack from, so its threats are new.
        if (drop_) return false;
        for (int i = 0; i < ns; ++i)
            if (attack_map.free.attacker(t, si_, i) == from_) return true;
        if (ne == 0 && attack_map.full.count(t, ei_) > 0) {
            const int f = attack_map.full.first(t, ei_);
            const pin_entry* pin = pin_list[ei_].find(f);
            if (pin && pin->pinner == from_) return true;
        }
        return false;
    }

    // Returns false to discard a target. For one that stays, halve and far lower its value in
    // formula, and threatened costs it a third in threat_on. The limits are stricter from depth 2
    // on, where a target already hanging is discarded instead of halved.
    bool filters(int t, int c, int k, bool& halve, bool& far, bool& threatened) const {
        const bool sg_drop = silver_gold_drop();
        const capture_list_t& own = capture_list[0];
        const capture_list_t& opp = capture_list[1];
        if (search_depth <= 1) {
            if (game_stage == 3 && sg_drop && dk_ >= 5 && hanging_targets.contains(t)) return false;
            // A bishop, rook or promoted form that a smaller own piece can already capture gains
            // nothing from a second attacker.
            if ((search_depth == 1 || opp_best_gain >= capture_value[kind_bishop]) &&
                is_big_kind(k)) {
                for (int i = 0; i < own.count; ++i)
                    if (own.entry[i].target == t &&
                        !is_big_kind(kind_of(cur_board[own.entry[i].attacker])))
                        return false;
            }
            if (hanging_targets.contains(t)) halve = true;
        } else {
            if (hanging_targets.contains(t)) return false;
            if (game_stage == 3 && sg_drop && dk_ >= 5)
                for (int i = 0; i < own.count && own.entry[i].net >= 10; ++i)
                    if (own.entry[i].target == t) return false;
        }
        if (t == recapture_square) return false;

        if (game_stage == 3 && drop_) {
            const bool minor_drop = kind_ >= kind_pawn && kind_ <= kind_gold;
            const bool near_own = dist(t, ko_) < 5 && file_dist(t, ko_) < 3;
            // For a small target far from both kings, a pawn drop needs some attack on the king's
            // zone and other pieces need level 3 exactly.
            if (minor_drop && (c == empty_code || k == kind_pawn) && file_dist(t, ke_) >= 6 &&
                !near_own) {
                const int z = king_zone_attack_level(side_, t);
                if (kind_ == kind_pawn ? z <= 0 : z != 3) return false;
            }
            // The enemy's promotion zone is the side's own camp: chasing a small promoted piece
            // there, away from both kings, is not worth a piece from hand.
            if (kind_ >= kind_lance && kind_ <= kind_gold && k >= kind_tokin &&
                k <= kind_promoted_silver && file_dist(t, ke_) >= 4 && file_dist(t, ko_) >= 4 &&
                in_promotion_zone(enemy_, t))
                return false;
            // An unsupported pawn drop against a silver, gold or small promoted piece is discarded
            // away from both kings, unless the target stands in the four ranks farthest from the
            // side.
            if (kind_ == kind_pawn &&
                (k == kind_silver || k == kind_gold ||
                 (k >= kind_tokin && k <= kind_promoted_silver)) &&
                free_count(to_, side_) == 0 && dist(t, ke_) >= 4 && dist(t, ko_) >= 5 &&
                !(side_ ? rank_of(t) <= 4 : rank_of(t) >= 6))
                return false;
            if (sg_drop && far_drop_ && (k == kind_silver || k == kind_gold)) return false;
        }

        if ((game_stage == 2 || game_stage == 3) &&
            (c == empty_code || k == kind_pawn || k == kind_lance || k == kind_knight) &&
            file_dist(t, adjusted_) > 4 && file_dist(t, ko_) > 4) {
            const bool lnsg_drop = drop_ && kind_ >= kind_lance && kind_ <= kind_gold;
            const int i = side_index(side_);
            if (lnsg_drop && (k == kind_lance || k == kind_knight) &&
                (sg_drop || (free_count(t, enemy_) == 0 && free_count(t, side_) > 0)))
                return false;
            // With four or more pieces besides pawns in hand, deeper nodes skip drops aimed at
            // these remote small targets.
            if (search_depth >= 2 && drop_ && kind_ != kind_pawn &&
                hand_total(i) - hand_count(i, kind_pawn) >= 4)
                return false;
            far = true;
        }

        if (drop_ && kind_ == kind_silver && far_drop_ && hand_count(si_, kind_gold) == 0 &&
            is_big_kind(k)) {
            // The target stands beside one of the side's own corner lances, such as 29 beside 19
            // for sente. If nothing covers that lance, the silver drop is discarded.
            const int lance = make_piece(side_, kind_lance);
            int corner = 0;
            if (side_ == gote) {
                if (t == 81 && cur_board[91] == lance) corner = 91;
                if (t == 21 && cur_board[11] == lance) corner = 11;
            } else {
                if (t == 89 && cur_board[99] == lance) corner = 99;
                if (t == 29 && cur_board[19] == lance) corner = 19;
            }
            if (corner && free_count(corner, side_) == 0) return false;
        }

        // For these drops the target's own captures matter more. Otherwise the first capture by t
        // settles the flag: a net above 2 marks the target as threatening something itself.
        const bool watch_all =
            (game_stage == 3 && sg_drop && dk_ >= 5) ||
            (cur_ply >= 1 && drop_ && kind_ == kind_rook && in_promotion_zone(enemy_, to_));
        for (int i = 0; i < opp.count; ++i) {
            const capture_entry& e = opp.entry[i];
            if (e.attacker != t) continue;
            if (!watch_all) {
                threatened = e.net > 2;
                break;
            }
            if (e.net < 10) break;
            // A drop survives a capture worth 10 or more only by blocking it right next to the
            // attacker. For a rook on 24 aiming at 27 the step is 1, so only a drop on 25 is kept.
            // Without a straight line next is 0, which matches no drop.
            const int step = step_between(t, e.target);
            const int next = step == no_step ? 0 : t + step;
            if (is_piece(cur_board[e.target]) && to_ != next) return false;
        }

        // Only the rook squares of the castle-gap rows can match one, so the other targets
        // skip the call (the pointers it refreshes are already current here).
        if (saved_ == empty_code && static_cast<unsigned>(t) < castle_gap_targets.size() &&
            castle_gap_targets[t] && castle_gap_exception(side_, from_, to_, t))
            return false;
        return true;
    }

    // Values the capture on t in stages: exchange, halving, bonuses near the kings, then
    // follow-ups from t. The order matters, because halving for a hanging target must not reduce
    // the bonuses added after it.
    int formula(int t, int c, int k, int b2, int ns, int ne, int s1, int d1, bool p, bool far,
                bool halve, bool supported) const {
        const int far_cut = far && k != kind_pawn ? 2 : 0;
        int v = cv(c) + b2 - far_cut;
        const bool lone_defender_taken = ne == 1 && d1 == to_;
        // Outnumbered, the mover is expected to be lost, so its value is charged and b2 is left
        // out. A target of 10 attacked by a piece of 5 gives 10 - 5 + 1 = 6 when neither far nor
        // promoting.
        if (ne > ns && !lone_defender_taken) {
            v = cv(c) - far_cut - m_ + 1 + (p ? pg(code_) : 0);
        } else if (ne <= ns && ne >= 1 && !lone_defender_taken && cv(cur_board[d1]) < m_) {
            const int x = ns == ne ? cv(cur_board[s1]) : m_;
            v = v - x + cv(cur_board[d1]);
            if (s1 && promotion_status_at(s1, t) != promo_never) v += pg(cur_board[s1]);
        }
        if (halve) v /= 2;
        const int d = dist(t, ke_);
        if (is_heavy_kind(k)) {
            if (game_stage == 2) {
                v += d <= 1 ? 10 : d == 2 ? 5 : d == 3 ? 3 : 0;
            } else if (game_stage == 3) {
                if (d <= 1)
                    v += 20;
                else if (dist(t, ko_) <= 2)
                    v += 20;
                else if (d == 2)
                    v += 10;
                else if (d == 3)
                    v += 5;
                else {
                    // The rank three ahead of the own king, within two files of it: for a sente
                    // king on 28 this is rank 5 on files 1 to 4.
                    if (is_board_square(ko_) && file_dist(t, ko_) <= 2 &&
                        t % 10 == (ko_ % 10) + (side_ ? -3 : 3))
                        v += 10;
                    if (silver_gold_drop() && d >= 5 && dist(to_, ko_) >= 5) v -= 7;
                }
            }
        } else if ((game_stage == 2 || game_stage == 3) && ne == 0 && !(drop_ && c == empty_code)) {
            if (d == 2 && (promote_ || kind_ >= kind_silver || p)) v += 5;
        }
        // A defended square backed by a pawn is worth at least a pawn's promotion, whatever the
        // exchange above made of it.
        if (supported && ne >= 1) {
            v = std::max(v, static_cast<int>(promo_gain[kind_pawn]));
            if (d <= 1) v += 20;
        }
        if ((kind_ == kind_pawn || kind_ == kind_lance || kind_ == kind_knight) && p) {
            if (kind_ == kind_pawn && d <= 2) v += 10;
            // The squares a gold on t would step to, as the mover sees them.
            const int fwd = side_ ? -1 : 1;
            const int steps[6] = {fwd, fwd + 10, fwd - 10, 10, -10, -fwd};
            for (int s : steps) {
                const int q = t + s;
                // Adds the enemy pieces the new gold would attack. The square the mover came
                // through is skipped, because the board still shows the piece it captured there.
                if (q != to_ && is_enemy_at(q, side_)) v += base_value[cur_board[q] & 0x0F];
            }
        }
        if ((game_stage == 2 || game_stage == 3) && drop_ && c == empty_code && p &&
            (kind_ == kind_lance || kind_ == kind_knight || kind_ == kind_bishop ||
             kind_ == kind_rook))
            v /= 2;
        // Looks one knight's jump further, for a fork from t: a sente knight on 45 reaches 53 and
        // 33. The king is tested before the general test for silver and above. The last two ranks
        // are left out, as an unpromoted knight has no jump from there.
        if (kind_ == kind_knight && !promote_ && !in_last_two_ranks(t)) {
            const int fwd = side_ ? -1 : 1;
            for (int s : {2 * fwd + 10, 2 * fwd - 10}) {
                const int q = t + s;
                if (!is_enemy_at(q, side_)) continue;
                const int qk = kind_of(cur_board[q]);
                if (qk == kind_king)
                    v += 10;
                else if (qk >= kind_silver)
                    v += 5;
            }
        }
        if (kind_ == kind_pawn) {
            // A pawn reaching t would next attack the square ahead, so half the base value of a
            // piece there other than a pawn is added.
            const int q = ranks_ahead(side_, t, 1);
            if (q && is_enemy_at(q, side_) && kind_of(cur_board[q]) != kind_pawn)
                v += base_value[cur_board[q] & 0x0F] / 2;
        }
        return v;
    }

    bool in_last_two_ranks(int t) const { return side_ ? rank_of(t) <= 2 : rank_of(t) >= 8; }

    // from_ may be a hand slot, while to_ is a plain square with the promotion flag moved into
    // promote_.
    int from_, to_;
    bool promote_;
    int side_, enemy_ = gote, si_ = 1, ei_ = 0;
    bool drop_ = false;
    int code_ = 0, kind_ = 0, m_ = 0;
    int ke_ = 0, ko_ = 0, adjusted_ = 0;
    bool corner_ = false;
    // saved_ is the code found on to_, needed both to restore the board and to know what was
    // captured; placed_ is the moved piece after promotion.
    std::uint8_t saved_ = 0, placed_ = 0;
    int b_ = 0, dk_ = 0;
    bool far_drop_ = false;
};

}  // namespace

int estimate_move_value(int from, int to, int side) {
    // Must come before cur_board is read below; the class and its helpers then rely on these
    // pointers.
    refresh_cur_pointers();
    // Reset ahead of the rejections, so a move answered with 0 here does not keep the check flag
    // of the previous call.
    move_value_gives_check = 0;
    const int t = target_of(to);
    if (!is_board_square(t) || (!is_board_square(from) && !is_hand_slot(from))) return 0;
    if (!is_piece(cur_board[from]) || cur_board[t] == wall_code) return 0;
    return estimate(from, to, side).run();
}

}  // namespace quendo
