// The parts of the node move selection that do not run the pipeline itself: the node start,
// the level tables, the two list cuts, the pass move, the small ordering helpers and the plan
// steps. select_node_moves (node_select_pipeline.cpp) calls them in its fixed order.
#include "search/node_select.h"

#include <algorithm>

#include "eval/eval_tactics.h"
#include "movegen/material_tests.h"
#include "plans/castle_plans.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "search/capture_list.h"
#include "search/history_prune.h"
#include "search/leaf_plan_record.h"

namespace quendo {

const std::uint8_t mate_depth_table[search_level_count] = {1, 3, 3, 4, 5, 7, 8, 9};
// The deepest search_depth at which add_own_plans still runs the full detection. The opponent's
// table below does the same for answer_opponent_plans and is never larger at the same level.
const std::uint8_t plan_full_depth_table[search_level_count] = {0, 0, 1, 2, 3, 4, 5, 6};
const std::uint8_t opp_plan_depth_table[search_level_count] = {0, 0, 0, 1, 1, 2, 3, 4};
// The list limit of a node below the root, before node_list_cut_length adjusts it for stage, depth
// and hand.
const std::uint8_t cut_base_table[search_level_count] = {5, 6, 7, 8, 9, 11, 12, 13};

brinkmate_table_t brinkmate_table;
std::uint8_t chosen_move_tag[chosen_move_tag_capacity];
plan_list_t king_plan_cache;

bool select_trace_on = false;
std::vector<select_trace_entry> select_trace;

namespace {

// The clamp keeps an out-of-range search_level inside the level tables.
int level_index() {
    return std::clamp(search_level, 0, search_level_count - 1);
}

int bishop_value() {
    return piece_values.value[kind_bishop];
}

bool side_has_big_piece_in_hand(int side) {
    const int i = side_index(side);
    return hand_count(i, kind_bishop) > 0 || hand_count(i, kind_rook) > 0;
}

bool same_move(const movlist_entry& e, const move_pair& m) {
    return e.from == m.from && e.to == m.to;
}

// A line entry that holds a real move (not a pass, a result or an empty slot).
bool is_line_move(const search_line_entry& m) {
    return m.from != 0 && is_board_move_target(m.to);
}

// The kind is compared unpromoted, so promoted bishops and rooks count as well.
bool is_big_kind(int code) {
    const int k = unpromoted_kind(code);
    return is_piece(code) && (k == kind_bishop || k == kind_rook);
}

// The opponent plans' score threshold of the pass move and of the cached answers: stricter in
// the opening at low levels and in the endgame beyond the full detection depth.
int opp_plan_threshold(int low_level_opening, int high_level_opening) {
    const int lvl = level_index();
    if (game_stage <= 1) return lvl <= 3 ? low_level_opening : high_level_opening;
    if (game_stage == 2) return 12;
    // At level 5 the table gives 2, so in this last case depth 3 still asks for 12 and depth 4
    // asks for 15.
    return search_depth > opp_plan_depth_table[lvl] + 1 ? 15 : 12;
}

// Appends behind the existing entries without sorting; a full list is left as it is.
void add_pass_entry() {
    movlist_t& list = cur_movlist();
    if (list.full()) return;
    list.entry[list.count++] = movlist_entry{pass_from, pass_to, 0, 0, 0, 0};
}

}  // namespace

int chosen_move_tag_at(int n) {
    return n >= 0 && n < chosen_move_tag_capacity ? chosen_move_tag[n] : 0;
}

// Runs before the steps that append moves: they add to the ply's list and count from what is
// there, and none of them empties it first.
void node_begin(int side) {
    side_is_sente = side ? 1 : 0;
    opp_index = static_cast<std::uint8_t>(side_index(opponent_of(side)));
    answer_context.rook_fork_count = 0;
    cur_movlist().count = 0;
    refresh_cur_pointers();
    count_hands();
}

int recapture_big_trade_square(int side) {
    // Cleared first, so that a node without such a trade does not keep the square of an earlier
    // one.
    recapture_square = 0;
    const search_line_entry& last = move_into(cur_ply);
    if (!is_line_move(last) || !is_big_kind(last.piece) || !is_big_kind(last.captured)) return 0;
    const int square = target_of(last.to);
    if (!is_board_square(square)) return 0;
    const int own = side_index(side), opp = side_index(opponent_of(side));
    // The recapture must end the trade: one free attacker of the opponent on the square rules it
    // out. After that a single own attacker with a threat value of at most 4 is enough.
    if (attack_map.free.count(square, opp) != 0) return 0;
    for (int i = 0; i < attack_map.free.count(square, own); ++i) {
        if (threat_value(attack_map.free.attacker(square, own, i), square) <= 4) {
            recapture_square = square;
            return square;
        }
    }
    return 0;
}

// ---- Cuts ---------------------------------------------------------------------------------------

int early_cut_length(const movlist_t& list, int ply, int depth, int gain) {
    const int g = gain;
    const bool big_gain = g >= bishop_value();
    for (int i = 0; i < list.count; ++i) {
        // The plan steps store a score times 4 as the priority, so the division brings it back to
        // the scale of the gain.
        const int p = list.entry[i].priority / 4;
        // Once the gain reaches a bishop, entries with a priority below 44 are dropped from index
        // 4 on, or from index 7 at depth 0, before the depth rules are asked.
        if (big_gain && p < 11 && ((depth != 0 && i >= 4) || i >= 7)) return i;
        // The depth rules combine a minimum index with a share of the gain. At depth 2 with gain
        // 12, if that is below the bishop value, entry 6 is cut at priority 20 (5 is under 6) and
        // stays at priority 24.
        bool cut = false;
        if (ply == 0)
            cut = i >= 8 && p < g / 4;
        else if (depth <= 1)
            cut = i >= 7 && p < g / 3;
        else if (depth <= 3)
            cut = i >= (depth == 2 ? 6 : 5) && p < g / 2 && p < 6;
        else if (depth == 4)
            cut = i >= 5 && p <= 2 * g / 3 && p < 9;
        else if (depth == 5)
            cut = i >= 5 && p < 2 * g / 3 && p < 18;
        else if (depth == 6)
            cut = i >= 5 && p < 3 * g / 4 && p < 24;
        else
            cut = i >= 4 && p <= 3 * g / 4;
        // The first weak entry ends the list and takes everything behind it along, so the list has
        // to be sorted by priority beforehand.
        if (cut) return i;
    }
    return list.count;
}

int node_list_cut_length(const movlist_t& list, const list_cut_node& node) {
    const int count = list.count;
    const int lvl = std::clamp(node.level, 0, search_level_count - 1);
    const int hand_bonus = node.big_piece_in_hand ? 2 : 0;
    if (node.ply == 0) {
        const int limit = (lvl == 0 ? 3 : node.stage <= 1 ? 35 : 38) + hand_bonus;
        return std::min(count, limit);
    }
    // At level 3 and stage 2 the base is 8: depth 1 gives 8 * 3 / 2 + 7 = 19, depth 2 gives 18 and
    // depth 5 gives 6. The hand bonus of 2 is added last, so the depth 1 scaling does not enlarge
    // it.
    int limit = cut_base_table[lvl] + (node.stage == 3 ? 1 : 0);
    if (node.depth >= 5)
        limit -= 2;
    else if (node.depth == 4)
        limit += 1;
    else if (node.depth == 3)
        limit += 6;
    else if (node.depth == 2)
        limit += 10;
    else if (node.depth == 1)
        limit = limit * 3 / 2 + 7;
    limit += hand_bonus;

    // Past the limit, strong entries still stay until the first weaker one.
    int threshold;
    // These thresholds are compared with the raw priority, not with a quarter of it as in
    // early_cut_length.
    if (node.depth <= 1)
        threshold = node.stage <= 1 ? 8 : node.stage == 2 ? 10 : 20;
    else if (node.depth <= 3 && node.stage == 3)
        threshold = lvl >= 5 ? 40 : 50;
    else if (node.depth == 2)
        threshold = node.stage <= 1 ? 25 : 20;
    else
        threshold = node.stage == 3 ? 50 : 25;
    int kept = count;
    if (count > limit) {
        kept = limit;
        while (kept < count && list.entry[kept].priority >= threshold) ++kept;
    }

    // The cap bounds what the threshold scan let through, since a long run of strong entries could
    // otherwise keep the whole list.
    const int cap = node.ply == 1 && lvl >= 5 ? (node.stage == 3 ? 29 : 26)
                    : node.depth > 3          ? 20
                                              : 22;
    if (kept > cap) {
        // The scan starts one past the cap, so an over-long list keeps at least cap + 1 entries.
        // With cap 20 and 24 kept, entries 0 to 20 stay, and entry 21 stays only at priority 40 or
        // more.
        int second = cap + 1;
        while (second < kept && list.entry[second].priority >= 40) ++second;
        kept = second;
    }
    return kept;
}

// Reads best_gain, so the steps that raise it must have run for this node if they are to count.
void early_cut() {
    movlist_t& list = cur_movlist();
    list.count =
        static_cast<std::uint8_t>(early_cut_length(list, cur_ply, search_depth, best_gain));
}

void node_list_cut(int side) {
    movlist_t& list = cur_movlist();
    const list_cut_node node{cur_ply, search_depth, search_level, game_stage,
                             side_has_big_piece_in_hand(side)};
    list.count = static_cast<std::uint8_t>(node_list_cut_length(list, node));
}

// ---- Pass move ----------------------------------------------------------------------------------

bool exchange_pattern() {
    // Looks at the first four moves of the line, counted from the root: a move to x, a capture on
    // x, a move to another square y, a capture on y. The first and third must be quiet, or a piece
    // other than a pawn taking a pawn.
    if (cur_ply < 4) return false;
    const search_line_entry& m1 = move_into(1);
    const search_line_entry& m2 = move_into(2);
    const search_line_entry& m3 = move_into(3);
    const search_line_entry& m4 = move_into(4);
    if (!is_line_move(m1) || !is_line_move(m2) || !is_line_move(m3) || !is_line_move(m4))
        return false;
    const auto pawn_taken_by_other = [](const search_line_entry& m) {
        return kind_of(m.captured) == kind_pawn && kind_of(m.piece) != kind_pawn;
    };
    if (m1.captured != 0 && !pawn_taken_by_other(m1)) return false;
    const int x = target_of(m1.to);
    if (target_of(m2.to) != x || m2.captured == 0) return false;
    const int y = target_of(m3.to);
    if (y == x || (m3.captured != 0 && !pawn_taken_by_other(m3))) return false;
    if (target_of(m4.to) != y || m4.captured == 0) return false;
    // A fifth move landing on y carries the exchange on, so the pattern no longer holds.
    if (cur_ply >= 5) {
        const search_line_entry& m5 = move_into(5);
        if (is_line_move(m5) && target_of(m5.to) == y) return false;
    }
    return true;
}

// Works in two ways: an empty list gets the pass only when something speaks for it, a non-empty
// list gets it unless something speaks against it. Returns 1 when it decides for the pass.
int add_pass_move(int node_type, int side, int count_after_early_cut) {
    // edge_pawn_reply sets no_pass_move, so it has an effect here only when it ran earlier. The
    // last test also writes recapture_square, and is skipped when one of the first two already
    // decides.
    if (no_pass_move || node_type == node_type_hopeless || recapture_big_trade_square(side))
        return 0;
    const movlist_t& list = cur_movlist();
    const int ply = cur_ply;
    if (list.count == 0 && ply == 4 && exchange_pattern()) {
        add_pass_entry();
        return 1;
    }
    if (ply == 0 || dropped_piece_taken()) return 0;
    if (list.count == 0) {
        bool add = false;
        if (ply < search_width) add = best_gain != 0;
        if (!add && ply <= search_width) add = opp_best_gain >= depth_gain_threshold(ply);
        // Reads the list that answer_opponent_plans leaves in plan_cache[1], so that step has to
        // come first for the scores to belong to this node.
        if (!add && ply <= rule_depth_limit() - 1) {
            const int t = opp_plan_threshold(12, 6);
            const plan_list_t& plans = plan_cache[1];
            for (int i = 0; i < plans.count && !add; ++i) add = plans.entry[i].score >= t;
        }
        if (!add) return 0;
        add_pass_entry();
        return 1;
    }
    if (game_stage == 3 && ply == 1) return 0;
    if (ply >= 2 && last_move_was_captured()) return 0;
    // With an own gain of 9 and two moves left after the early cut there is no pass; with only one
    // move left this test lets it through.
    if (own_best_gain > 8 && count_after_early_cut >= 2) return 0;
    if (own_best_gain >= piece_values.value[kind_rook] && count_after_early_cut >= 3 &&
        game_stage <= 2)
        return 0;
    if (opp_best_gain >= 22 && threat_max >= opp_best_gain) return 0;
    add_pass_entry();
    return 1;
}

// ---- Small helpers ------------------------------------------------------------------------------

void apply_killer_bonuses(int) {
    if (cur_ply < 1) return;
    const killer_slots_t& k = killer_moves[cur_ply];
    // The second slot is not looked at when the first is empty.
    if (k.slot[0].from == 0) return;
    movlist_t& list = cur_movlist();
    bool changed = false;
    for (int i = 0; i < list.count; ++i) {
        movlist_entry& e = list.entry[i];
        if (same_move(e, k.slot[0])) {
            e.priority = 255;
            changed = true;
        } else if (k.slot[1].from != 0 && same_move(e, k.slot[1])) {
            // The ceiling of 254 keeps the second killer below the first one's 255: a priority of
            // 30 becomes 230, and 100 becomes 254.
            e.priority = static_cast<std::uint8_t>(std::min(254, e.priority + 200));
            changed = true;
        }
    }
    if (changed) movlist_sort();
}

void demote_unsafe_pawn_drops(int side) {
    refresh_cur_pointers();
    const int own = side_index(side), opp = side_index(opponent_of(side));
    movlist_t& list = cur_movlist();
    bool changed = false;
    for (int i = 0; i < list.count; ++i) {
        movlist_entry& e = list.entry[i];
        // Pattern steps are recognised by the low four tag bits and keep their priority even when
        // the pawn can be taken.
        if (!is_hand_slot(e.from) || (e.tag & 0x0F) == tag_pattern_step) continue;
        if (kind_of(cur_board[e.from]) != kind_pawn) continue;
        const int t = target_of(e.to);
        const int mine = attack_map.free.count(t, own);
        const int theirs = attack_map.free.count(t, opp);
        const int first = attack_map.free.first(t, opp);
        const bool pawn_first =
            theirs > 0 && is_board_square(first) && kind_of(cur_board[first]) == kind_pawn;
        // A drop sinks when it is attacked without any defender, or when it is outnumbered and the
        // first attacker is a pawn. One defender against two attackers sinks it if a pawn comes
        // first, but not if a silver does.
        if ((theirs > 0 && mine == 0) || (mine < theirs && pawn_first)) {
            if (e.priority != 2) changed = true;
            e.priority = 2;
        }
    }
    if (changed) movlist_sort();
}

void bonus_recaptures() {
    const int square = last_move_to();
    if (square < 11) return;
    movlist_t& list = cur_movlist();
    bool changed = false;
    for (int i = 0; i < list.count; ++i) {
        movlist_entry& e = list.entry[i];
        if (target_of(e.to) != square || (e.from == pass_from && e.to == pass_to)) continue;
        // Priorities are bytes, so the sum is capped before the cast: 245 + 20 would otherwise
        // wrap to 9 and put the recapture near the end.
        e.priority = static_cast<std::uint8_t>(std::min(255, e.priority + 20));
        changed = true;
    }
    if (changed) movlist_sort();
}

void add_pawn_recaptures(int side) {
    if (search_depth > 4) return;
    const search_line_entry& last = move_into(cur_ply);
    if (!is_line_move(last) || kind_of(last.piece) != kind_pawn) return;
    const int square = target_of(last.to);
    refresh_cur_pointers();
    if (!is_board_square(square) || !is_piece(cur_board[square]) ||
        owner_of(cur_board[square]) == side)
        return;
    const int own = side_index(side), opp = side_index(opponent_of(side));
    const int attackers = attack_map.full.count(square, own);
    const int defenders = attack_map.full.count(square, opp);
    // The balance is taken from the full attack counts, while the moves added below come from the
    // free ones. Two attackers against one defender pass at any ply, one against one only at plies
    // 0 and 1.
    if (!(attackers > defenders || (attackers == defenders && cur_ply <= 1))) return;
    // The attackers are copied before the adders run.
    const int n = attack_map.free.count(square, own);
    std::uint8_t from[attack_list_capacity];
    for (int i = 0; i < n; ++i)
        from[i] = static_cast<std::uint8_t>(attack_map.free.attacker(square, own, i));
    const int before = cur_movlist().count;
    for (int i = 0; i < n; ++i) movlist_add_promo(from[i], square, 1);
    if (cur_movlist().count != before) movlist_sort();
}

// Recognises three moves on one square: the opponent drops a piece, the side takes it with a piece
// of the same kind, the opponent retakes. Returns that kind, or 0; square and origin may be null
// and are written only on success.
int drop_trade_kind(int* square, int* origin) {
    const search_line_entry& dropped = move_plies_back(cur_ply, 3);
    const search_line_entry& taken = move_plies_back(cur_ply, 2);
    const search_line_entry& last = move_plies_back(cur_ply, 1);
    if (!is_line_move(dropped) || !is_line_move(taken) || !is_line_move(last)) return 0;
    if (!is_drop_from(dropped.from) || is_drop_from(taken.from)) return 0;
    const int kind = kind_of(dropped.piece);
    const int x = target_of(dropped.to);
    if (kind < kind_pawn || kind > kind_rook) return 0;
    if (target_of(taken.to) != x || kind_of(taken.piece) != kind || taken.captured == 0) return 0;
    if (target_of(last.to) != x) return 0;
    if (square) *square = x;
    if (origin) *origin = taken.from;
    return kind;
}

// After such a trade the side holds the piece it captured, of the same kind it lost, and can drop
// it back on the square its own piece came from.
void add_redrop_after_trade(int side) {
    int origin = 0;
    const int kind = drop_trade_kind(nullptr, &origin);
    if (!kind || !is_board_square(origin)) return;
    refresh_cur_pointers();
    if (cur_board[origin] != empty_code) return;
    const int slot = find_hand_slot(side, kind);
    if (!is_hand_slot(slot)) return;
    const int before = cur_movlist().count;
    movlist_add(slot, origin, 30);
    if (cur_movlist().count != before) movlist_sort();
}

int edge_pawn_reply(int side) {
    if (cur_ply != 1) return 0;
    const search_line_entry& root = move_at(0);
    if (root.captured != 0) return 0;
    if (castle_plan_index[0] != 4 && castle_plan_index[1] != 4) return 0;
    // Each hand must be empty or hold nothing but bishops.
    for (int i = 0; i < 2; ++i)
        if (hand_total(i) != hand_count(i, kind_bishop)) return 0;
    refresh_cur_pointers();
    const int pawn = make_piece(side, kind_pawn);
    // Sente's edges: the pawn on rank 7 with ranks 6 and 5 open; gote's mirror them.
    struct edge {
        int home, front, far, root_from, root_to;
    };
    const edge sente_edges[2] = {{17, 16, 15, 13, 14}, {97, 96, 95, 93, 94}};
    const edge gote_edges[2] = {{13, 14, 15, 17, 16}, {93, 94, 95, 97, 96}};
    const edge* edges = side ? sente_edges : gote_edges;
    for (int k = 0; k < 2; ++k) {
        const edge& e = edges[k];
        if (cur_board[e.home] != pawn || cur_board[e.front] != empty_code ||
            cur_board[e.far] != empty_code)
            continue;
        // The pass is forbidden as soon as one edge has this shape, even if the root move was not
        // the push on that edge. The result is 1 only when the reply was added, as when 13 to 14
        // is answered by 17 to 16.
        no_pass_move = 1;
        if (root.from == e.root_from && root.to == e.root_to) {
            movlist_add(e.home, e.front, 10);
            movlist_sort();
            return 1;
        }
    }
    return 0;
}

// True when the side's previous move took nothing and the opponent captured on its destination. If
// that move was itself a capture the result is false, since material went both ways.
bool last_move_was_captured() {
    const search_line_entry& mine = side_previous_move(cur_ply);
    const search_line_entry& last = opponent_last_move(cur_ply);
    if (!is_line_move(mine) || !is_line_move(last)) return false;
    return mine.captured == 0 && last.captured != 0 && target_of(last.to) == target_of(mine.to);
}

// ---- Plans --------------------------------------------------------------------------------------

int plan_move_from(int side, int from) {
    // In a plan, a from value between pawn and rook names a kind to drop and has to become a hand
    // slot. The result is 0 when the side has no such piece, and the callers then skip the plan.
    if (from >= kind_pawn && from <= kind_rook) {
        const int slot = find_hand_slot(side, from);
        return is_hand_slot(slot) ? slot : 0;
    }
    return from;
}

void add_king_plans(int side, node_cache_t& cache) {
    // A negative count means the king plans have not been produced for this node yet; later calls
    // reuse the saved list.
    if (cache.king_plan_count() < 0) {
        replay_or_run_king(side, cache);
        king_plan_cache = plan_list;
        cache.set_king_plan_count(king_plan_cache.count);
    }
    const int n = std::min<int>(cache.king_plan_count(), king_plan_cache.count);
    const plan_list_t plans = king_plan_cache;
    for (int i = 0; i < n; ++i) {
        const plan_entry& p = plans.entry[i];
        const int from = plan_move_from(side, p.from);
        if (!from) continue;
        // A score of 63 gives 252, while 64 and above stop at 254, which leaves 255 free for the
        // first killer.
        const int priority = std::min(254, p.score * 4);
        if (p.reason == plan_reason::gold_drop_72 || p.reason == plan_reason::rook_file_push)
            movlist_add_tagged(from, p.to, priority, tag_king_plan);
        else
            movlist_add_replace(from, p.to, priority);
    }
}

void add_own_plans(int side, node_cache_t& cache) {
    const int lvl = level_index();
    const int depth = search_depth;
    // At level 3 the table gives 2: depths 0 to 2 detect plans afresh, deeper nodes use cached or
    // replayed plans, and past rule_depth_limit nothing is added.
    if (depth <= plan_full_depth_table[lvl]) {
        plan_detect(side, 0, 0);
        plan_cache[0] = plan_list;
        const plan_list_t plans = plan_list;
        // The bar rises with depth: a best gain of 30 asks for a score of 6 at depth 0, 10 at
        // depths 1 to 3 and 15 beyond.
        const int threshold = depth == 0   ? best_gain / 5
                              : depth <= 3 ? best_gain / 3
                                           : best_gain / 2;
        // The target of the first entry in capture_list[1]: a plan that moves this piece is
        // accepted below the threshold. The value -1 matches no plan.
        const int threatened =
            opp_best_gain > 0 && capture_list[1].count ? capture_list[1].entry[0].target : -1;
        int best = 0;
        for (int i = 0; i < plans.count; ++i) {
            const plan_entry& p = plans.entry[i];
            best = std::max<int>(best, p.score);
            if (p.score < threshold && p.from != threatened) continue;
            const int from = plan_move_from(side, p.from);
            if (from) movlist_add_replace(from, p.to, std::min(254, p.score * 4));
        }
        cache.set_own_plans_best(best);
        return;
    }
    if (depth > rule_depth_limit()) return;
    if (cache.own_plans_best() < 0) replay_or_run(leaf_plan_kind::own, side, cache);
    // The cached best is tested again because the call above receives the cache; if it is still
    // negative, the plans are taken from plan_list.
    const plan_list_t plans = cache.own_plans_best() >= 0 ? plan_cache[0] : plan_list;
    refresh_cur_pointers();
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    const int minimum = depth_gain_threshold(0);
    int best = 0;
    for (int i = 0; i < plans.count; ++i) {
        const plan_entry& p = plans.entry[i];
        const int from = plan_move_from(side, p.from);
        int s = p.score;
        // A move that attacks the enemy king gains 12 before the minimum is tested, so a score of
        // 8 counts as 20 and enters with priority 80. The best value stored below includes this
        // bonus.
        if (from && is_board_square(enemy_king) && move_attacks_square(from, p.to, enemy_king))
            s += 12;
        best = std::max(best, s);
        if (from && s >= minimum) movlist_add_replace(from, p.to, std::min(254, s * 4));
    }
    cache.set_own_plans_best(best);
}

void answer_opponent_plans(int side, node_cache_t& cache) {
    const int lvl = level_index();
    const int opp = opponent_of(side);
    const int depth = search_depth;
    // Lifts best_gain to a quarter of the leading plan's score, 50 giving 12, and never lowers it.
    // A leading capture_near_mate plan is passed over for the second. It runs before
    // answer_threats, whose threshold depends on best_gain.
    const auto raise_best_gain = [] {
        int top = 0;
        if (plan_list.count > 0)
            top = plan_list.entry[0].reason != plan_reason::capture_near_mate
                      ? plan_list.entry[0].score
                  : plan_list.count > 1 ? plan_list.entry[1].score
                                        : 0;
        best_gain = std::max(best_gain, top / 4);
    };
    if (depth <= opp_plan_depth_table[lvl]) {
        plan_detect(opp, 0, 1);
        plan_cache[1] = plan_list;
        cache.set_opp_plans_best(plan_list.count ? plan_list.entry[0].score : 0);
        raise_best_gain();
        answer_threats(side, best_gain);
        return;
    }
    // The opponent's plans stop one depth earlier than the side's own in add_own_plans.
    if (depth > rule_depth_limit() - 1) return;
    if (cache.opp_plans_best() >= 0) {
        plan_list = plan_cache[1];
    } else {
        replay_or_run(leaf_plan_kind::opp, side, cache);
        // Only the count is refreshed: the cached entries stay those of the last full detection.
        plan_cache[1].count = plan_list.count;
    }
    raise_best_gain();
    // In the opening above level 3 the bar is 5, or 6 past depth 3; elsewhere it is 12 or 15. A
    // larger best_gain replaces it in the call below.
    const int t = game_stage <= 1 && lvl > 3 ? (depth > 3 ? 6 : 5) : opp_plan_threshold(12, 12);
    answer_threats(side, std::max(t, best_gain));
}

}  // namespace quendo
