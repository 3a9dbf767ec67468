#include "search/node_captures.h"

#include <algorithm>
#include <cstdlib>

#include "eval/eval_tactics.h"
#include "movegen/board_patterns.h"
#include "plans/target_counter.h"
#include "plans/target_generators.h"
#include "plans/target_interpose.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

const std::uint8_t hand_weight_table[16] = {0, 1, 5, 6, 8, 9, 13, 17, 200, 7, 8, 8, 9, 9, 18, 21};
const std::uint8_t width_extra_table[8] = {1, 1, 1, 2, 3, 3, 4, 4};

namespace {

using target::distance;
using target::king_square;
using target::piece_at;

bool is_major(int kind) {
    return target::is_major_kind(kind);
}

bool is_pawn_lance_or_knight(int kind) {
    return kind == kind_pawn || kind == kind_lance || kind == kind_knight;
}

// The kind (with promotion) of the piece on a square, 0 when it holds none.
int kind_on(int square) {
    return target::kind_at(square);
}

int width_extra() {
    return width_extra_table[std::clamp(search_level, 0, 7)];
}

// Ranks 1-3 for sente, 7-9 for gote: the camp the side attacks.
bool in_enemy_camp(int side, int square) {
    return in_promotion_zone(side, square);
}

// The index of the entry (from, to) in cur_ply's list, -1 when it holds none.
int find_candidate(int from, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return i;
    return -1;
}

// True when an entry from index `first` on has a priority of at least s. Priorities are bytes
// capped at 254, so a score above that counts as met by a capped entry.
bool added_at_least(int first, int s) {
    const movlist_t& list = cur_movlist();
    const int bar = std::min(s, 254);
    for (int i = first; i < list.count; ++i)
        if (list.entry[i].priority >= bar) return true;
    return false;
}

// ---- The side's own captures ----------------------------------------------------------------

// True when one of the stage-3 rules leaves the capture out: deep and small, far from both
// kings while the hand is rich, small among many big gains, a rook already in the camp making
// its promotion, or a big piece taking something small far from the enemy king.
bool late_capture_skipped(int side, int i, int from, int to, int v, int e, int k, int m, int ek) {
    const int depth = search_depth;
    if (depth > 4 && v <= promo_gain[kind_rook]) return true;
    if (depth == 4 && v <= 2) return true;
    if (own_best_gain >= 20 && v <= 2 && e <= 2 && distance(to, ek) >= 5 &&
        distance(to, king_square(side)) >= 5) {
        const int si = side_index(side);
        const int pawns = hand_count(si, kind_pawn);
        if (pawns > 0 && hand_total(si) - pawns >= 4) return true;
    }
    if (own_best_gain >= 35 && v <= 2 && i >= 3) return true;
    if (depth >= 3 && i >= 4 && k == 0 && m == kind_rook && in_enemy_camp(side, from)) return true;
    if (i >= 2 && k <= 3 && is_major(m) && depth >= 6 &&
        (target::file_distance(to, ek) > 4 || !is_board_square(ek) ||
         std::abs(rank_of(to) - rank_of(ek)) > 4))
        return true;
    return false;
}

// True when the capture's value falls short of what the depth past the search width asks.
bool below_width_threshold(int v) {
    const int depth = search_depth;
    if (depth <= search_width) return false;
    if (depth > search_width + width_extra())
        return v < depth_gain_threshold(depth) - (game_stage == 3 ? 0 : 1);
    if (depth > search_width + 2) return v < depth_gain_threshold(0) * 3 / 4;
    return v < depth_gain_threshold(0) * 2 / 3;
}

// The capture list holds an entry of the lance on `from` for the square one rank short of the
// last rank `to`: the lance promotes there rather than running on to the last rank.
bool lance_capture_short_of(int side, int from, int to) {
    const int short_square = to + (side ? 1 : -1);
    const capture_list_t& own = capture_list[0];
    for (int i = 0; i < own.count && i < capture_list_capacity; ++i)
        if (own.entry[i].attacker == from && own.entry[i].target == short_square) return true;
    return false;
}

// Adds one form of a capture from the list: by the estimate when the value has none in it
// yet, tagged as a capture when it opens a big exchange or wins a big piece cheaply, plain
// otherwise.
void add_capture(int side, int from, int to, int p, bool estimated, bool tagged) {
    if (!estimated)
        add_by_estimate(side, from, to, p);
    else if (tagged)
        movlist_add_tagged(from, to, p, tag_capture);
    else
        movlist_add(from, to, p);
}

}  // namespace

void add_by_estimate(int side, int from, int to, int base_priority) {
    const int e = estimate_move_value(from, to, side);
    if (e <= 0) {
        movlist_add(from, to, base_priority);
    } else if (e < 100) {
        movlist_add(from, to, base_priority + 2 * e);
    } else {
        // The adders cap priorities at 254; a move the estimate calls decisive goes in at 255,
        // above everything the generators can give.
        movlist_add(from, to, 254);
        if (const int i = find_candidate(from, to); i >= 0) cur_movlist().entry[i].priority = 255;
    }
}

void gen_captures(int side, int enemy_king) {
    refresh_cur_pointers();
    const capture_list_t& own = capture_list[0];
    const int enemy = opponent_of(side);
    const int limit = search_depth <= 4 ? 6 : 4;
    const int n = std::min<int>(own.count, capture_list_capacity);
    for (int i = 1; i <= n && i <= limit; ++i) {
        const capture_entry& c = own.entry[i - 1];
        const int from = c.attacker;
        const int to = c.target;
        if (!target::side_piece_at(from, side) || !is_board_square(to)) continue;
        if (rook_side_pawn_capture_ok(side, from, to)) continue;

        const int k = kind_on(to);
        const int m = kind_on(from);
        int v = c.gross + (to == last_move_to() ? 10 : 0);
        if (search_depth <= 1 && v == 0) v = hand_weight_table[k];

        bool estimated = false;
        int e = 0;
        if (search_depth <= search_width + 1 && target::count(to, enemy) == 0) {
            e = estimate_move_value(from, k == 0 ? to | promote_flag : to, side);
            v += e;
            estimated = true;
        }

        if (game_stage == 3 && late_capture_skipped(side, i, from, to, v, e, k, m, enemy_king))
            continue;
        if (below_width_threshold(v)) continue;

        const int p = v * 4;
        if (k == 0) {
            if (promotion_status_side(from, to, side) == promo_never) continue;
            if (m == kind_lance && rank_of(to) == (side ? 1 : 9) &&
                lance_capture_short_of(side, from, to))
                continue;
            add_capture(side, from, to | promote_flag, p, estimated, false);
            continue;
        }

        const bool tagged =
            (mutual_gain >= 30 && i == 1) ||
            (is_major(k) && (is_pawn_lance_or_knight(m) || target::count(to, enemy) == 0));
        const int promo = promotion_status_side(from, to, side);
        if (promo != promo_never) {
            add_capture(side, from, to | promote_flag, p + 1, estimated, tagged);
            if (promo == promo_may && m != kind_pawn && m != kind_bishop && m != kind_rook &&
                !lance_to_third_rank_open(side, from, to))
                movlist_add(from, to, p);
        } else {
            add_capture(side, from, to, p, estimated, tagged);
        }
    }
}

// ---- Answers to the opponent's captures -------------------------------------------------------

namespace {

// A threat to a pawn or an empty square, far from the kings or well behind the own king, that
// the late game need not answer. far_four: a distance of exactly 4 counts as far on the edge
// files.
bool remote_small_target(int side, int t, bool far_four) {
    const auto far = [&](int king) {
        const int d = distance(t, king);
        return d >= 5 || (far_four && d == 4 && (file_of(t) == 1 || file_of(t) == 9));
    };
    const int own_king = king_square(side);
    const int enemy_king = king_square(opponent_of(side));
    if (far(enemy_king) && far(own_king)) return true;
    if (!own_king) return false;
    const int behind = side ? rank_of(t) - rank_of(own_king) : rank_of(own_king) - rank_of(t);
    return behind >= 3;
}

bool is_small_promoted(int kind) {
    return kind == kind_tokin || kind == kind_promoted_lance || kind == kind_promoted_knight ||
           kind == kind_promoted_silver;
}

enum class slider_verdict { keep, skip, halve };

// An unpromoted bishop or rook of the opponent threatening to promote on the empty square t:
// skipped when the same piece already captures along that line; otherwise weighed by how many
// squares it threatens at once in different directions, which no single answer meets.
slider_verdict judge_slider_threat(int j, int a, int t) {
    const capture_list_t& opp = capture_list[1];
    const int n = std::min<int>(opp.count, capture_list_capacity);
    const int dir = line_step_between(a, t);
    for (int x = 0; x < j - 1 && x < n; ++x) {
        const capture_entry& f = opp.entry[x];
        if (f.attacker == a && piece_at(f.target) != empty_code &&
            line_step_between(a, f.target) == dir)
            return slider_verdict::skip;
    }
    int count = 0;
    int dirs[3] = {};
    bool holds[3] = {};
    for (int x = 0; x < n; ++x) {
        const capture_entry& f = opp.entry[x];
        if (f.attacker != a) continue;
        if (count < 3) {
            dirs[count] = line_step_between(a, f.target);
            holds[count] = piece_at(f.target) != empty_code;
        }
        ++count;
    }
    const bool distinct =
        count >= 3 && dirs[0] != dirs[1] && dirs[0] != dirs[2] && dirs[1] != dirs[2];
    if (distinct && holds[0] && holds[1]) return slider_verdict::skip;
    if (count >= 4) return search_depth >= 1 ? slider_verdict::skip : slider_verdict::halve;
    if (count == 3 && distinct)
        return search_depth >= 2 ? slider_verdict::skip : slider_verdict::halve;
    return slider_verdict::keep;
}

bool own_capture_of(int square, int& from) {
    const capture_list_t& own = capture_list[0];
    for (int i = 0; i < own.count && i < capture_list_capacity; ++i)
        if (own.entry[i].target == square) {
            from = own.entry[i].attacker;
            return true;
        }
    return false;
}

}  // namespace

void answer_opponent_captures(int side, int node_type) {
    refresh_cur_pointers();
    threat_max = 0;
    const capture_list_t& opp = capture_list[1];
    const int n = std::min<int>(opp.count, capture_list_capacity);
    if (n == 0) return;
    const int enemy = opponent_of(side);
    const int own_king = king_square(side);
    const int enemy_king = king_square(enemy);
    const int first_net = opp.entry[0].net;
    const int max_targets = cur_ply == 0 ? 5 : 4;
    const int depth = search_depth;
    const int stage = game_stage;
    int handled = 0;

    for (int j = 1; j <= n && handled < max_targets; ++j) {
        const capture_entry& c = opp.entry[j - 1];
        const int a = c.attacker;
        const int t = c.target;
        const int kt = kind_on(t);
        const int ka = kind_on(a);

        // 1. The threat's size.
        int v = c.net + (depth >= 4 && a == last_move_to() ? 5 : 0);
        if (stage == 3 && j >= 4 && first_net >= 20 && v <= 3) break;
        if (mutual_gain >= 30 && v <= 2) break;
        if (depth <= 1 && v == 0) v = hand_weight_table[kt];

        // 2. Small threats that need no answer here.
        if (j >= 2 && v <= 2 && (kt == kind_pawn || kt == 0)) {
            if (stage == 3 && remote_small_target(side, t, true)) continue;
            if (stage == 2 && (file_of(t) == 1 || file_of(t) == 9) && is_small_promoted(ka) &&
                remote_small_target(side, t, false))
                continue;
        }
        if (j >= 2 && v <= 2 && own_best_gain >= 35) continue;
        if (depth > search_width) {
            if (stage == 3 && c.gross < depth_gain_threshold(depth)) continue;
            if (j >= 2 && v < depth_gain_threshold(0)) continue;
        }
        if (v <= 2 && ((stage == 3 && depth >= search_width + width_extra() - 1) ||
                       depth >= search_width + width_extra()))
            continue;

        // 3. Repeats, tokins far from the action, and sliders threatening many squares.
        if (j >= 2 && opp.entry[j - 2].attacker == a && opp.entry[j - 2].target == t) continue;
        if (stage == 3 && kt == kind_tokin && first_net >= 18 && zone_attack_level(side, t) <= 1)
            continue;
        if ((ka == kind_bishop || ka == kind_rook) && kt == 0) {
            const slider_verdict verdict = judge_slider_threat(j, a, t);
            if (verdict == slider_verdict::skip) continue;
            if (verdict == slider_verdict::halve) v /= 2;
        }

        // 4. A lone big attacker that the side can simply take.
        ++handled;
        if (depth >= 4 && unpromoted_kind(piece_at(a)) >= kind_knight &&
            target::count(t, enemy) == 1 && v > 2 && v < 20 && cur_movlist().count > 0 &&
            (target::count(a, side) == 0 || distance(t, own_king) > 3)) {
            int from = 0;
            if (own_capture_of(a, from)) {
                movlist_add_promo(from, a, v * 4);
                continue;
            }
        }

        // 5. Exchanges.
        if (stage >= 2 && depth >= 2 && v <= promo_gain[kind_lance]) break;
        if (depth > 3 && v < own_best_gain / 2 && handled >= 2) break;
        if (depth >= 2 && depth <= 3 && v < own_best_gain / 2 && handled >= 3) break;
        const int s = v * 4;
        if (gen_target_exchange(t, s, side)) {
            if (cur_ply >= 2) {
                if (depth == 2) gen_target_escape(a, t, s, side, j);
                continue;
            }
            if (handled >= 2 && stage >= 2 && kt == kind_tokin && distance(t, own_king) > 4 &&
                distance(t, enemy_king) > 4)
                continue;
        }

        // 6. Only a normal node answers further.
        if (node_type != 0) continue;
        if (threat_max >= 38 && c.net <= 12) break;

        // 7-9. Escapes, counter-captures, interpositions and counter-threats.
        const int mark = cur_movlist().count;
        const int escapes = gen_target_escape(a, t, s, side, j);
        if (cur_movlist().count == mark && piece_at(t) != empty_code) {
            gen_counter_capture(a, t, s, side);
            gen_guarded_pawn_strike(a, t, s, side);
        }
        gen_target_interpose(t, s, side, escapes, j);
        const bool found = added_at_least(mark, s);
        gen_pin_attacker(a, t, s, side);
        gen_bishop_fork_drop(a, t, s, side);

        // 10. A threat met by an answer worth its size.
        if (found) {
            threat_max = std::max<int>(threat_max, c.net);
            const int first = attack_map.free.first(t, side_index(enemy));
            if (is_major(kt) && is_pawn_lance_or_knight(kind_on(first))) continue;
        }

        // 11. Guards and the indirect answers.
        const int guard_mark = cur_movlist().count;
        gen_target_guard(a, t, s, side, j);
        gen_major_target_reply(t, s, side);
        gen_discovered_counter(a, t, s, side);
        gen_fork_reply(a, t, s, side);
        gen_knight_vs_pawn_push(a, t, s, side);
        if (!found && added_at_least(guard_mark, s)) threat_max = std::max<int>(threat_max, c.net);

        // 12.
        gen_attack_attacker_defender(a, t, s, side);
    }
}

}  // namespace quendo
