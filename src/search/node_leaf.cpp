#include "search/node_leaf.h"

#include <algorithm>

#include "eval/eval_tactics.h"
#include "eval/pattern_sequences.h"
#include "plans/king_danger.h"
#include "plans/king_patterns.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "search/capture_list.h"
#include "search/leaf_plan_record.h"
#include "search/node_captures.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/related_probe.h"
#include "search/run_time.h"

namespace quendo {

const std::uint8_t leaf_full_depth_table[search_level_count] = {0, 0, 1, 2, 3, 4, 4, 5};
const std::uint8_t leaf_horizon_table[search_level_count] = {5, 7, 8, 9, 10, 11, 12, 13};
int think_time_limit = 0;
std::atomic<int> ponder_started{0};
std::uint8_t second_pass_pawn_marker = 0;
think_clock_fn time_check_clock = think_ticks_elapsed;

const related_probe_order_t related_probe_order = {
    related_probe_exchange,
    {related_probe_two_exchanges, related_probe_pairs, related_probe_pairs_first},
    related_probe_deep,
    {related_mate_probe_first, related_mate_probe_exchange, related_mate_probe_exchange3},
    related_mate_probe_second,
};
const related_probe_order_t* leaf_probe_order = &related_probe_order;

namespace {

int level_index() {
    return std::clamp(search_level, 0, search_level_count - 1);
}

// The tag of a line entry without the weak bit; the pattern-first tags stay whole.
int tag_kind(int tag) {
    return tag_is_pattern_first(tag) ? tag : tag & ~tag_weak;
}

// A line entry that holds a real move (not a pass, a result code or an empty slot).
bool is_move(const search_line_entry& m) {
    return m.from != 0 && is_board_move_target(m.to);
}
bool is_drop(const search_line_entry& m) {
    return is_move(m) && is_drop_from(m.from);
}
bool is_board_step(const search_line_entry& m) {
    return is_move(m) && is_board_square(m.from);
}
bool is_pawn(const search_line_entry& m) {
    return kind_of(m.piece) == kind_pawn;
}
int square_of(const search_line_entry& m) {
    return target_of(m.to);
}
// b took what stood on a's destination.
bool captured_on(const search_line_entry& b, const search_line_entry& a) {
    return is_move(a) && is_move(b) && b.captured != 0 && square_of(b) == square_of(a);
}
// A pawn stepping on the board to an empty square.
bool quiet_pawn_step(const search_line_entry& m) {
    return is_board_step(m) && is_pawn(m) && m.captured == 0;
}

// Three moves in a row onto the square, the first two by pawns of the given sides, the first
// of them the move into ply k: the pawn exchange on a rook's file, finished by the recapture.
bool exchange_at(int k, int first_side, int square) {
    const search_line_entry& a = move_into(k);
    const search_line_entry& b = move_into(k + 1);
    const search_line_entry& c = move_into(k + 2);
    if (a.piece != make_piece(first_side, kind_pawn) || square_of(a) != square) return false;
    if (!is_move(a) || !is_move(b) || !is_move(c)) return false;
    if (b.piece != make_piece(opponent_of(first_side), kind_pawn)) return false;
    return square_of(b) == square && square_of(c) == square;
}
// By the piece code of a line entry, the square where its move can open the exchange: 86 for
// gote's pawn, 24 for sente's; for any other code a byte no target equals.
struct exchange_start_table {
    std::uint8_t of[256] = {};
};
constexpr exchange_start_table exchange_starts = [] {
    exchange_start_table t;
    for (int code = 0; code < 256; ++code) t.of[code] = 0xFF;
    t.of[make_piece(gote, kind_pawn)] = 86;
    t.of[make_piece(sente, kind_pawn)] = 24;
    return t;
}();
static_assert(target_of(0xFF) != 0xFF, "no target may equal the table's empty byte");

// Every node computes its depth through this test, so the line is walked once, one read of the
// first move's piece and one compare of its square a move: a move that opens neither side's
// exchange leaves both tests false, and one that opens a side's can open only that one.
bool rook_file_pawn_exchange(int ply) {
    // The moves into plies 1..ply - 2 stand at search_line[0..ply - 3]; a ply past the line
    // reads the empty entry, whose piece opens nothing.
    const int last = ply - 2 < ply_count ? ply - 2 : ply_count;
    for (int k = 1; k <= last; ++k) {
        const search_line_entry& a = search_line[k - 1];
        const int start = exchange_starts.of[a.piece];
        if (target_of(a.to) == start && exchange_at(k, owner_of(a.piece), start)) return true;
    }
    return false;
}

// The line ends in a pawn trade over two drops: a pawn dropped on A, a pawn takes it from B,
// the recapture on A, a pawn dropped on B, and a move away from A.
bool pawn_drop_trade(int ply) {
    if (ply < 5) return false;
    const search_line_entry& drop = move_into(ply - 4);
    const search_line_entry& take = move_into(ply - 3);
    const search_line_entry& retake = move_into(ply - 2);
    const search_line_entry& redrop = move_into(ply - 1);
    const search_line_entry& leave = move_into(ply);
    if (!is_drop(drop) || !is_pawn(drop)) return false;
    const int a = square_of(drop);
    if (!is_board_step(take) || !is_pawn(take) || square_of(take) != a || take.captured == 0)
        return false;
    if (!captured_on(retake, drop)) return false;
    if (!is_drop(redrop) || !is_pawn(redrop) || square_of(redrop) != take.from) return false;
    return is_board_step(leave) && leave.from == a;
}

// ---- Leaf steps ---------------------------------------------------------------------------

// Step 3: the line near the root ends in an exchange the selection must see through.
bool exchange_in_progress(int side) {
    const int p = cur_ply;
    const int reach = search_width + (game_stage <= 1 ? 1 : 0);
    if (p <= reach) {
        if (quiet_pawn_step(move_into(p - 1)) && captured_on(move_into(p), move_into(p - 1)))
            return true;
        if (p >= 4 && quiet_pawn_step(move_into(p - 3)) &&
            captured_on(move_into(p - 2), move_into(p - 3)))
            return true;
    }
    if (p == 6 || p == 7) {
        bool all = true;
        for (int k = 1; k <= 5 && all; k += 2) {
            const search_line_entry& m = move_into(k);
            all = is_move(m) && m.captured == 0 && captured_on(move_into(k + 1), m);
        }
        if (all) return true;
    }
    if (p == 5 && level_index() > 5 && quiet_pawn_step(move_into(3)) &&
        captured_on(move_into(4), move_into(3)) && !captured_on(move_into(5), move_into(3)))
        return true;
    return pattern_in_progress(side) != 0;
}

// Step 4: the related-position probes in the node's order.
int related_probes(leaf_probe_result& out, int side) {
    const related_probe_order_t& order = *leaf_probe_order;
    out.probed = 1;
    move_pair m{};
    if (order.first && order.first(side, m)) {
        out.first_found = 1;
        out.first_move = m;
        return 1;
    }
    for (related_probe_fn probe : order.more) {
        m = {};
        if (probe && probe(side, m)) return 1;
    }
    m = {};
    if (order.fifth && order.fifth(side, m)) return 1;
    if (tag_kind(move_into(1).tag) == tag_brinkmate && order.root_brinkmate) {
        m = {};
        if (order.root_brinkmate(side, m)) return 1;
    }
    return 0;
}

// Step 6: the side is being checked move after move since a king-position plan.
bool check_chain() {
    const int p = cur_ply;
    int first = 0;
    for (int k = 1; k <= p; ++k)
        if (tag_kind(move_into(k).tag) == tag_king_plan) {
            first = k;
            break;
        }
    if (first == 0) return false;
    // The moves into p, p - 2, ... are the opponent's; the side's lie between them.
    if ((p - first) % 2 != 0) return false;
    for (int k = first + 1; k < p; k += 2)
        if (tag_kind(move_into(k).tag) != tag_check) return false;
    return true;
}

int best_net(const capture_list_t& list) {
    return list.count ? std::max<int>(0, list.entry[0].net) : 0;
}
int best_plan_score(const plan_list_t& plans) {
    int best = 0;
    for (int i = 0; i < plans.count; ++i) best = std::max<int>(best, plans.entry[i].score);
    return best;
}

// Step 8: what the side's captures win, then what the opponent threatens.
bool captures_decide(int side, node_cache_t& cache, int t) {
    refresh_cur_pointers();
    capture_list_build(side, capture_list[0]);
    const capture_list_t& own = capture_list[0];
    cache.set_own_captures(best_net(own));
    if (best_net(own) >= t) return true;
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    for (int i = 0; i < own.count; ++i) {
        const capture_entry& c = own.entry[i];
        if (c.gross >= t) return true;
        if (c.net >= piece_values.value[kind_pawn] && is_board_square(enemy_king) &&
            move_attacks_square(c.attacker, c.target, enemy_king))
            return true;
    }
    capture_list_build(opponent_of(side), capture_list[1]);
    cache.set_opp_captures(best_net(capture_list[1]));
    update_exchange_flag();
    return best_net(capture_list[1]) >= t;
}

}  // namespace

int leaf_full_depth() {
    const int level = level_index();
    return leaf_full_depth_table[level] + (level >= 6 && game_stage <= 1 ? 1 : 0);
}

// The depth credit of a line move's class byte: 1 for a forcing move, -3 for class 2.
struct class_credit_table {
    std::int8_t of[256] = {};
};
constexpr class_credit_table class_credits = [] {
    class_credit_table t;
    t.of[1] = 1;
    t.of[2] = -3;
    return t;
}();

int compute_search_depth(int ply) {
    // A forcing move (class 1) or a pattern step earns a credit, a class-2 move costs three;
    // summed without a branch a move, as the classes along the line follow no pattern: the
    // class's own credit is read from a table, and a pattern step adds one unless its class
    // already did.
    int credits = 0;
    for (int k = 1; k <= ply; ++k) {
        const search_line_entry& m = move_into(k);
        credits += class_credits.of[m.cls] +
                   (static_cast<int>(m.tag == tag_pattern_step) & static_cast<int>(m.cls != 1));
    }
    int depth = ply - credits / 3;
    if (game_stage <= 2) {
        if (rook_file_pawn_exchange(ply))
            depth -= 2;
        else if (pawn_drop_trade(ply))
            depth -= 1;
    }
    return depth;
}

void killer_store(int ply, int from, int to) {
    if (ply < 0 || ply >= ply_count) return;
    move_pair* slot = killer_moves[ply].slot;
    const move_pair m{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    const auto same = [&](const move_pair& s) { return s.from == m.from && s.to == m.to; };
    if (same(slot[0])) return;
    if (same(slot[1])) {
        std::swap(slot[0], slot[1]);
        return;
    }
    // An equal third slot moves to the front, anything else enters there: both shift the
    // first two down.
    slot[2] = slot[1];
    slot[1] = slot[0];
    slot[0] = m;
}

void killer_clear(int ply) {
    if (ply < 0 || ply >= ply_count) return;
    killer_moves[ply] = {};
}

int time_check(think_state_t& think) {
    if (think_time_limit <= 0) return 0;
    if (ponder_started && pondering) return 0;
    const std::int64_t due = static_cast<std::int64_t>(think_time_limit) * 1000 - 1500;
    if (static_cast<std::int64_t>(time_check_clock()) < due) return 0;
    think.time_up = 1;
    return 1;
}

int in_check(int side) {
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king)) return 0;
    // Every node asks this once: the board's attack test answers as a list of the first
    // attacker would, without walking the 38 piece slots.
    return is_attacked_on(cur_board, king, opponent_of(side)) ? 1 : 0;
}

void movlist_try_first(int from, int to) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        movlist_entry& e = list.entry[i];
        if (e.from == from && e.to == to) {
            e.priority = 255;
            movlist_filter_sort();
            return;
        }
        if (e.priority == 255) e.priority = 254;
    }
}

void update_second_pass_pawn_marker(bool in_second_pass) {
    const int p = cur_ply;
    if (!in_second_pass || level_index() == 1 || p <= 1) {
        second_pass_pawn_marker = 0;
        return;
    }
    if (p > 3) return;
    // The root move pushed a pawn to an empty square and the reply took it; at ply 3 the
    // third move taking back there settles the exchange.
    const search_line_entry& root = move_into(1);
    const bool taken = quiet_pawn_step(root) && captured_on(move_into(2), root);
    const bool retaken = p == 3 && captured_on(move_into(3), root);
    second_pass_pawn_marker =
        taken && !retaken ? static_cast<std::uint8_t>(square_of(root)) : std::uint8_t{0};
}

int leaf_decision(node_cache_t& cache, leaf_probe_result& out) {
    const int d = search_depth;
    const int side = node_side;
    const int opp = opponent_of(side);
    const int p = cur_ply;
    const int level = level_index();
    const int t = depth_gain_threshold(d);

    // 1-3. Shallow nodes and exchanges under way are always expanded.
    if (d <= leaf_full_depth()) return leaf_expand;
    if (p <= (game_stage == 0 ? 7 : 4) && drop_trade_kind(nullptr, nullptr) != 0)
        return leaf_expand;
    if (exchange_in_progress(side)) return leaf_expand;

    // 4. A related position offers a move.
    if (related_probes(out, side)) return leaf_expand;

    // 5-6.
    if (d > leaf_horizon_table[level]) return leaf_quiet;
    if (check_chain()) return leaf_expand;

    // 7. A mating-attack shape wins outright.
    refresh_cur_pointers();
    if (!cache.maps_built()) {
        build_attack_maps();
        cache.set_maps_built();
    }
    count_hands();
    if (detect_king_attack_pattern(side) >= 1) return leaf_won;

    // 8-9.
    if (captures_decide(side, cache, t)) return leaf_expand;
    leaf_plan_run_king(side, cache);
    king_plan_cache = plan_list;
    cache.set_king_plan_count(king_plan_cache.count);
    if (king_plan_cache.count >= 1) return leaf_expand;

    // 10-11.
    if (d >= search_width + width_extra_table[level]) return leaf_quiet;
    if (game_stage < 3 && best_net(capture_list[0]) + best_net(capture_list[1]) >= t + 2)
        return leaf_expand;
    if (level >= 5 && d <= 5 && king_danger_level(opp) > 1) return leaf_expand;

    // 12-13. The quick plan detector, own plans then the opponent's; the caches let the move
    // selection reuse them when the node expands, and the records (as for the king plans) let
    // it replay them once its own node values turn out the same.
    if (d > rule_depth_limit()) return leaf_quiet;
    leaf_plan_run(leaf_plan_kind::own, side, cache);
    plan_cache[0] = plan_list;
    cache.set_own_plans_best(best_plan_score(plan_cache[0]));
    if (cache.own_plans_best() >= t) return leaf_expand;
    if (d > rule_depth_limit() - 1) return leaf_quiet;
    leaf_plan_run(leaf_plan_kind::opp, side, cache);
    plan_cache[1] = plan_list;
    cache.set_opp_plans_best(best_plan_score(plan_cache[1]));
    return cache.opp_plans_best() >= t ? leaf_expand : leaf_quiet;
}

}  // namespace quendo
