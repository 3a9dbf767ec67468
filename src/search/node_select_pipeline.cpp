// select_node_moves: the fixed pipeline of the node move selection. Each step is a function of
// its own, numbered in its comment as the trace names it; with the trace on, every step that
// runs notes how the list's count changed.
#include <algorithm>
#include <array>
#include <optional>

#include "eval/pattern_sequences.h"
#include "movegen/evasions.h"
#include "movegen/king_guard.h"
#include "movegen/offence.h"
#include "movegen/positional.h"
#include "movegen/positional_castle.h"
#include "plans/king_danger.h"
#include "plans/king_patterns.h"
#include "plans/promotion_raid.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "search/capture_list.h"
#include "search/engine_services.h"
#include "search/history_prune.h"
#include "search/king_danger_state.h"
#include "search/node_captures.h"
#include "search/node_select.h"
#include "search/opening_first_move.h"
#include "search/root_full_width.h"
#include "search/run_time.h"
#include "search/threat_replies.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

int count_now() {
    return cur_movlist().count;
}

// Notes a step for the trace: its name and the change of the count since `before`.
[[gnu::noinline, gnu::cold]] void note_step(const char* step, int before) {
    select_trace.push_back({step, count_now() - before});
}

// Inline: a step's note is one test of the trace flag, off in every search.
[[gnu::always_inline]] inline void note(const char* step, int before) {
    if (select_trace_on) [[unlikely]]
        note_step(step, before);
}

int level_index() {
    return std::clamp(search_level, 0, search_level_count - 1);
}

int low_tag(const search_line_entry& m) {
    return m.tag & 0x0F;
}

// The move at ply p captured on the destination of the move at ply q.
bool recaptured_on(int p, int q) {
    const search_line_entry& a = move_at(p);
    const search_line_entry& b = move_at(q);
    return a.captured != 0 && b.to != 0 && target_of(a.to) == target_of(b.to);
}

// A hand holding nothing but the kinds of the mask (bit k for kind k).
bool hand_only(int index, unsigned kinds) {
    int n = 0;
    for (int k = kind_pawn; k <= kind_rook; ++k)
        if (kinds & (1u << k)) n += hand_count(index, k);
    return n == hand_total(index);
}

// The mate searches of the selection count no nodes for the game search, and run with the
// mate flag on; the flag is cleared on every way out, a stop included.
class own_mate_scope {
  public:
    own_mate_scope() : nodes_(node_count) { mate_result_store_on = 1; }
    ~own_mate_scope() {
        mate_result_store_on = 0;
        node_count = nodes_;
    }
    own_mate_scope(const own_mate_scope&) = delete;
    own_mate_scope& operator=(const own_mate_scope&) = delete;

  private:
    std::uint32_t nodes_;
};
class node_count_scope {
  public:
    node_count_scope() : nodes_(node_count) {}
    ~node_count_scope() { node_count = nodes_; }
    node_count_scope(const node_count_scope&) = delete;
    node_count_scope& operator=(const node_count_scope&) = delete;

  private:
    std::uint32_t nodes_;
};

// The checks of the own mate search that the defence refuted without taking the checker.
struct kept_checks_t {
    int count = 0;
    std::array<move_pair, 128> move;
};

void restart_node(int side) {
    node_begin(side);
    build_attack_maps();
}

// Replaces the list by the single mate move; false when the adders refuse it.
bool place_mate_move() {
    cur_movlist().count = 0;
    movlist_add_tagged(cur_move.from, cur_move.to, 100, tag_check);
    return count_now() == 1;
}

// The side's moves back from the node: a king-plan move followed only by checks.
bool king_plan_then_checks() {
    for (int p = cur_ply - 2; p >= 0; p -= 2) {
        const int tag = low_tag(move_at(p));
        if (tag == tag_king_plan) return true;
        if (tag != tag_check) return false;
    }
    return false;
}

// The moves of pieces on the king's side: the king guard's rules near the king, without the
// guard's other rules (the guard itself runs later in the pipeline). The rules read only the
// guard's context, which is filled here without running the guard.
void gen_king_side_moves_near(int side) {
    if (!set_guard_context(side)) return;
    guard_rules_near_king();
}

template <void (*Gen)(int)>
void positional_run(int side) {
    set_movegen_context(side);
    Gen(side);
}

}  // namespace

int gen_king_side_moves(int side) {
    gen_king_side_moves_near(side);
    return count_now();
}

namespace {

// ---- The selection's steps, in the order select_node_moves takes them -------------------------

// Step 2: a fresh list and hand counts for the side; the attack maps once per node.
void begin_selection(int side, int ply, node_cache_t& cache) {
    node_begin(side);
    if (!cache.maps_built()) {
        build_attack_maps();
        cache.set_maps_built();
    }
    if (ply == 0) search_depth = 0;
    note("2 begin", 0);
    refresh_cur_pointers();
}

// Step 3: a side in check may only evade, so the evasions alone make the list.
int select_evasions(int side, int own_king) {
    gen_evasions_node(side, own_king);
    note("3 evasions", 0);
    if (count_now() == 0) return select_no_evasion;
    prune_by_history(side);
    if (count_now() == 0) return select_no_evasion;
    apply_killer_bonuses(side);
    return count_now();
}

// Step 4: the root's brinkmate candidate threatens a mate; the reply must answer that threat.
int brinkmate_threat_replies(int side, int lvl) {
    cur_move.to = 0;
    const search_line_entry& root = move_at(0);
    for (int i = 0; i < brinkmate_table.count; ++i) {
        const brinkmate_entry& e = brinkmate_table.entry[i];
        if (e.root_move.from == root.from && e.root_move.to == root.to) {
            cur_move = e.threat_move;
            break;
        }
    }
    const int n = lvl < 5 ? 3 : 5;
    const int r = threat_replies(side, n, n);
    note("4 brinkmate-replies", 0);
    return r;
}

// Step 5: a checking root move under the root's mate threat may mate at once; true when the
// list now holds that mate.
bool quick_mate_placed(int side) {
    int r;
    {
        node_count_scope nodes;
        r = search_tsume_quick(side, 2, 11, 0);
    }
    note("5 quick-mate", 0);
    if (r > 0 && place_mate_move()) return true;
    restart_node(side);
    return false;
}

// Step 6: the side's own short mate, run where the level and depth afford it; true when the
// list now holds the mate. Checks the defence refuted without taking the checker are kept for
// step 8.
bool own_mate_placed(int side, int opp, int lvl, kept_checks_t& checks) {
    const int depth = search_depth;
    const int r = king_danger_level(opp);
    const bool run = depth <= 2 || (lvl >= 4 && depth <= 7) || (depth < 6 && r > 0) ||
                     depth <= mate_depth_table[lvl] + 1;
    if (run) {
        int n = 1;
        if (lvl >= 6 && depth <= 5 && r > 1)
            n = 5;
        else if (r > 1 &&
                 ((lvl >= 3 && depth <= 4) || (lvl >= 4 && depth <= 5) || (lvl >= 6 && depth <= 6)))
            n = 3;
        tsume_root_checks.fill({});
        int result;
        {
            own_mate_scope scope;
            result = search_tsume_short(side, 1, n, 0);
        }
        const int listed = std::min<int>(count_now(), 128);
        if (result >= 1 && place_mate_move()) {
            note("6 own-mate", 0);
            return true;
        }
        for (int i = 0; i < listed; ++i) {
            const tsume_root_check& c = tsume_root_checks[i];
            if (c.from == 0 || c.refute_from == 0) continue;
            if (target_of(c.refute_to) == target_of(c.to)) continue;
            checks.move[checks.count++] = {c.from, c.to};
        }
        restart_node(side);
        note("6 own-mate", 0);
    }
    return false;
}

// How step 7 searches the opponent's mate threat: the quick search's length u, the short
// search's length v, and whether it searches at all.
struct threat_search_plan {
    int u;
    int v;
    bool run;
};

// Step 7's gates: the line's recent brinkmates and checks, the king's danger, the level and
// the depth decide whether the opponent's mate threat is worth a search, and how long.
threat_search_plan plan_threat_search(int side, int ply, int lvl) {
    const int d = king_danger_level(side);
    const int depth = search_depth;
    const int c = move_at(1).captured ? unpromoted_kind(move_at(1).captured) : 0;
    int u = 0, v = 1;
    // 1: go to sub-step 6; 4: decide; 5: choose v.
    int next = 4;
    const int level_cap = lvl <= 2 ? 1 : lvl <= 4 ? 3 : 5;
    const int n = cur_move_no;
    if (ply == 1 && n > 0 && chosen_move_tag_at(n - 2) == tag_brinkmate &&
        (chosen_move_tag_at(n - 1) == tag_check ||
         (move_at(-1).to != 0 && target_of(move_at(0).to) == target_of(move_at(-1).to)))) {
        u = 5;
        v = level_cap;
        next = 6;
    } else if (ply == 2 && threat_length != 0 &&
               (low_tag(move_at(0)) == tag_check ||
                target_of(move_at(1).to) == target_of(move_at(0).to))) {
        u = threat_length;
        v = threat_length == 1 ? 3 : threat_length;
        const int cap = lvl > 4 && recaptured_on(1, 0) ? 7 : level_cap;
        v = std::min(v, cap);
        next = 6;
    } else if (ply == 2 && (d > 1 || (game_stage == 3 && d > 0))) {
        if (c >= kind_silver) {
            u = 7;
            v = 5;
            next = 6;
        }
    } else if (ply == 1) {
        next = 5;
    } else if (ply == 3 && low_tag(move_at(0)) == tag_brinkmate &&
               (low_tag(move_at(1)) == tag_check || recaptured_on(2, 1))) {
        u = 15;
        next = 5;
    } else if (ply == 4 && threat_length != 0 && low_tag(move_at(0)) == tag_check &&
               low_tag(move_at(2)) == tag_check) {
        u = threat_length;
        next = 5;
    } else if (ply == 6 && threat_length != 0 && low_tag(move_at(0)) == tag_check &&
               low_tag(move_at(2)) == tag_check && low_tag(move_at(4)) == tag_check) {
        u = threat_length;
        next = 5;
    }
    if (next == 4) {
        if (root_threat_mode == 1 && ply <= 3)
            next = 5;
        else if ((lvl >= 4 && depth <= 6) || (game_stage >= 2 && depth <= mate_depth_table[lvl]) ||
                 (root_threat_mode == 2 && ply == 3) || (depth <= 3 && d > 1) ||
                 king_plan_then_checks())
            next = 5;
        else
            next = 0;
    }
    if (next == 5) {
        if (lvl >= 6 && depth <= 4 && d > 1)
            v = 5;
        else if (lvl >= 3 && depth == 1 && d > 1)
            v = 5;
        else if (d > 1 &&
                 ((lvl >= 6 && depth <= 5) || (lvl >= 4 && depth <= 4) || (lvl >= 3 && depth <= 3)))
            v = 3;
        else if (lvl >= 2 && depth <= 1 && d > 1)
            v = 3;
        else
            v = 1;
        if (lvl >= 3 && ply == 2 && d > 1 && c >= kind_silver) u = 7;
        next = 6;
    }
    return {u, v, next == 6};
}

// Step 7's search: a known attack pattern or a found mate of the opponent makes the list the
// replies to the threat; otherwise the node starts over and the selection goes on.
std::optional<int> answer_mate_threat(int side, int opp, int ply, int u, int v) {
    if (detect_king_attack_pattern(opp) >= 1) {
        const int r = threat_replies(side, v, u);
        note("7 threat-pattern", 0);
        return r;
    }
    int r = 0;
    {
        node_count_scope nodes;
        if (ply == 2 && u > 0) {
            r = search_tsume_quick(opp, 2, u + 10, 0);
            if (r <= 0) r = search_tsume_long(opp, 0, v, 10);
        } else if ((ply == 3 || ply == 4) && u > 0) {
            r = search_tsume_quick(opp, ply, u + 10, 0);
            if (r <= 0) r = search_tsume_short(opp, 0, v, 0);
        } else if (ply == 6 && u > 0) {
            r = search_tsume_quick(opp, 6, u + 10, 0);
        } else {
            r = search_tsume_short(opp, 1, v, 0);
        }
    }
    if (r > 0) {
        const int replies = threat_replies(side, v, u);
        note("7 threat-replies", 0);
        return replies;
    }
    note("7 threat-search", 0);
    restart_node(side);
    return std::nullopt;
}

// Step 8: near the root, the refuted checks of the own mate search are still worth a look.
void add_kept_checks(const kept_checks_t& checks) {
    const int before = count_now();
    for (int i = 0; i < checks.count; ++i)
        movlist_add_tagged(checks.move[i].from, checks.move[i].to, 100, tag_check);
    note("8 kept-checks", before);
}

// Step 9: the fixed opening move found by opening_first_move is the whole list.
int place_opening_move(int before) {
    movlist_add(cur_move.from, cur_move.to, 100);
    movlist_sort();
    note("9 opening-move", before);
    return count_now();
}

// Steps 10-12: the king danger and both sides' capture lists, built once per node, give the
// gains the later steps weigh.
void assess_captures(int side, int opp, node_cache_t& cache, int before) {
    assess_king_danger(side);
    if (!cache.own_captures_built()) {
        capture_list_build(side, capture_list[0]);
        cache.set_own_captures(
            std::max(0, capture_list[0].count ? capture_list[0].entry[0].net : 0));
    }
    if (!cache.opp_captures_built()) {
        capture_list_build(opp, capture_list[1]);
        cache.set_opp_captures(
            std::max(0, capture_list[1].count ? capture_list[1].entry[0].net : 0));
    }
    update_exchange_flag();
    mutual_gain = capture_list[0].count && capture_list[1].count &&
                          capture_list[0].entry[0].target == capture_list[1].entry[0].attacker
                      ? own_best_gain + opp_best_gain
                      : 0;
    note("11 capture-lists", before);
    recapture_big_trade_square(side);
    update_exchange_flag();
}

// Steps 13-15: the side's captures (the look-ahead has its own) and the answers to the
// opponent's; near the root the best gain counts the opponent's threats too.
void add_captures_and_answers(int type, int side, int enemy_king, int lvl) {
    int before = 0;
    if (type != node_type_lookahead) {
        before = count_now();
        gen_captures(side, enemy_king);
        note("13 captures", before);
    }
    threat_max = 0;
    before = count_now();
    answer_opponent_captures(side, type);
    note("14 answer-captures", before);
    if (search_depth <= full_width_depth[lvl]) best_gain = std::max(own_best_gain, threat_max);
}

// Step 16: the tactical part of the list is sorted and cut; its length decides the pass later.
int sort_and_early_cut() {
    const int before = count_now();
    movlist_filter_sort();
    early_cut();
    const int count_after_early_cut = count_now();
    note("16 early-cut", before);
    return count_after_early_cut;
}

// Steps 17-18: pattern sequences in progress and the plans of both kings' attacks.
void add_patterns_and_plans(int side, int ply, bool lookahead, node_cache_t& cache) {
    int before = 0;
    if (!lookahead) {
        before = count_now();
        pattern_sequence_moves(side);
        note("17 pattern-sequence", before);
    }
    before = count_now();
    add_king_plans(side, cache);
    note("18 king-plans", before);
    if (!(lookahead && (ply & 1))) {
        before = count_now();
        add_own_plans(side, cache);
        note("18 own-plans", before);
    }
}

// Step 19: with a capture worth a bishop at hand, deep nodes need no quiet moves; true when
// the quiet generators are skipped.
bool big_capture_skips_quiet_moves(int side, int lvl) {
    int before = 0;
    bool to_prune = false;
    if (own_best_gain >= piece_values.value[kind_bishop]) {
        const int depth = search_depth;
        if (game_stage >= 2 && depth >= 4) {
            before = count_now();
            if (lvl >= 5 && depth == 4) gen_check_candidates(side, 50);
            note("19 big-capture", before);
            to_prune = true;
        } else if (game_stage <= 1 && depth >= 3) {
            note("19 big-capture", count_now());
            to_prune = true;
        }
    }
    return to_prune;
}

// Steps 20-24: answers to the opponent's plans, tactical drops, king-side moves, the offence,
// promotions and the king guard. Returns the count before the king-side moves, which the root's
// positional skip weighs.
int add_attack_and_guard_moves(int type, int side, int ply, bool lookahead, node_cache_t& cache) {
    int before = 0;
    // 20-21.
    if (type == node_type_normal) {
        before = count_now();
        answer_opponent_plans(side, cache);
        note("20 opponent-plans", before);
    }
    if (search_depth < 3) {
        list_hanging_pieces(side);
        if (!(lookahead && ply == 1)) {
            before = count_now();
            gen_tactical_drops(side);
            note("21 tactical-drops", before);
        }
    }
    // 22-24.
    const int n = count_now();
    gen_king_side_moves(side);
    note("22 king-side", n);
    if (!(lookahead && ply == 1)) {
        before = count_now();
        gen_offence(side);
        note("23 offence", before);
        before = count_now();
        root_full_width_moves(side);
        note("23 root-full-width", before);
    }
    before = count_now();
    gen_promotion_push_and_raid(side);
    note("24 promotion-raid", before);
    if (type == node_type_normal) {
        before = count_now();
        gen_king_guard(side);
        note("24 king-guard", before);
    }
    return n;
}

// Step 25 at the root: the positional generators in full, unless a rich tactical list (a big
// threat answered, a king in danger, a big gain at hand) leaves them no room.
void add_root_positional_moves(int side, int c, int n, int before) {
    const bool skip =
        (game_stage < 2 && opp_best_gain >= 38 && threat_max >= opp_best_gain && c >= 5) ||
        (c >= 60 && king_danger_code[side_index(side)] == 1) ||
        (n > 0 && best_gain >= piece_values.promo_gain[kind_bishop] && c > 6 &&
         (c > 11 || own_best_gain >= 25) && (own_best_gain > 0 || n > 1));
    if (!skip) gen_positional(side);
    note(skip ? "25 positional-skipped" : "25 positional", before);
}

// Step 25 at ply 1: the reply's positional moves, fewer as the game and the hands grow sharp.
void add_reply_positional_moves(int side, int before) {
    const bool pawns_bishops = hand_only(0, 1u << kind_pawn | 1u << kind_bishop) &&
                               hand_only(1, 1u << kind_pawn | 1u << kind_bishop);
    const bool pawns_only = hand_only(0, 1u << kind_pawn) && hand_only(1, 1u << kind_pawn);
    edge_pawn_reply(side);
    if (game_stage <= 1) {
        positional_run<gen_king_castle_step>(side);
        positional_run<gen_silver_moves>(side);
        positional_run<gen_bishop_moves>(side);
    } else if (game_stage == 2 && pawns_bishops) {
        positional_run<gen_king_castle_step>(side);
        positional_run<gen_silver_moves>(side);
    }
    positional_run<gen_opening_strategy_moves>(side);
    if (game_stage <= 1 || (game_stage == 2 && pawns_only)) {
        positional_run<gen_knight_moves>(side);
        positional_run<gen_gold_moves>(side);
        positional_run<gen_rook_moves>(side);
    }
    note("25 positional-ply1", before);
}

// Steps 25-26: positional moves by ply (the root in full, fewer deeper), then the edge pawn
// near the root early in the game.
void add_positional_moves(int side, int ply, int lvl, int n) {
    const int c = count_now();
    int before = c;
    const int depth = search_depth;
    if (ply == 0) {
        add_root_positional_moves(side, c, n, before);
    } else if (ply == 1) {
        add_reply_positional_moves(side, before);
    } else if (depth <= 2) {
        if (ply == 2 && (best_gain < 9 || c < 8)) positional_run<gen_opening_strategy_moves>(side);
        if (game_stage <= 1) {
            positional_run<gen_king_castle_step>(side);
            positional_run<gen_silver_moves>(side);
        }
        note("25 positional-shallow", before);
    } else if (ply == 4 && lvl > 5 && game_stage == 0) {
        positional_run<gen_opening_strategy_moves>(side);
        note("25 positional-deep", before);
    }
    if (ply <= 1 && game_stage <= 1) {
        before = count_now();
        gen_edge_pawn_push(side);
        note("26 edge-pawn", before);
    }
}

// Step 27: moves the line's history shows to be wasted go, and the list is cut to the level's
// length.
void prune_and_cut(int side, int ply, bool lookahead) {
    int before = count_now();
    prune_by_history(side);
    if (lookahead && ply == 0) prune_lookahead_root_moves();
    movlist_filter_sort();
    note("27 history-prune", before);
    before = count_now();
    node_list_cut(side);
    note("27 list-cut", before);
}

// Step 28: recaptures and re-drops the cut list must still hold after a trade.
void add_capture_helpers(int side) {
    int before = count_now();
    add_pawn_recaptures(side);
    note("28 pawn-recaptures", before);
    before = count_now();
    prune_drop_exchange();
    note("28 drop-exchange", before);
    bonus_recaptures();
    before = count_now();
    add_redrop_after_trade(side);
    note("28 redrop", before);
}

// Steps 29-30: the pass, then the killers' bonuses and the unsafe pawn drops' demotion give the
// final order.
int finish_list(int type, int side, int count_after_early_cut) {
    const int before = count_now();
    if (add_pass_move(type, side, count_after_early_cut)) note("29 pass", before);
    apply_killer_bonuses(side);
    demote_unsafe_pawn_drops(side);
    note("30 ordering", count_now());
    return count_now();
}

}  // namespace

int select_node_moves(int node_type, int side, node_cache_t& cache) {
    if (select_trace_on) select_trace.clear();
    const int ply = cur_ply;
    const int lvl = level_index();
    const int opp = opponent_of(side);
    const bool lookahead = tseme_active != 0;

    // 1. A stop request leaves the search here at odd plies.
    if (ply & 1) {
        mate_result_store_on = 0;
        poll_abort();
    }

    begin_selection(side, ply, cache);
    const int own_king = cur_piece_list[king_slot(side)];
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];

    // 3-7. Forced lists: evasions, the replies to a brinkmate, a mate of either side.
    if (is_board_square(own_king) && attack_map.full.count(own_king, side_index(opp)) != 0)
        return select_evasions(side, own_king);
    if (ply == 1 && low_tag(move_at(0)) == tag_brinkmate)
        return brinkmate_threat_replies(side, lvl);
    if (ply == 3 && threat_length != 0 && low_tag(move_at(0)) == tag_check &&
        quick_mate_placed(side))
        return select_mate_found;
    kept_checks_t checks;
    if (ply != 0 && own_mate_placed(side, opp, lvl, checks)) return select_mate_found;
    if (ply >= 1) {
        const threat_search_plan threat = plan_threat_search(side, ply, lvl);
        if (threat.run) {
            if (const auto replies = answer_mate_threat(side, opp, ply, threat.u, threat.v))
                return *replies;
        }
    }

    // 8-16. The tactical list: kept checks, a fixed opening move, captures and their answers.
    if (search_depth <= 4 && checks.count) add_kept_checks(checks);
    const int before = count_now();
    if (opening_first_move(side) == 1) return place_opening_move(before);
    assess_captures(side, opp, cache, before);
    add_captures_and_answers(node_type, side, enemy_king, lvl);
    const int count_after_early_cut = sort_and_early_cut();

    // 17-26. Plans, then the quiet generators unless a big capture makes them pointless.
    add_patterns_and_plans(side, ply, lookahead, cache);
    if (!big_capture_skips_quiet_moves(side, lvl)) {
        const int n = add_attack_and_guard_moves(node_type, side, ply, lookahead, cache);
        if (node_type == node_type_normal && !lookahead) add_positional_moves(side, ply, lvl, n);
    }

    // 27-30. Pruning, the cut, the capture helpers, the pass and the final order.
    prune_and_cut(side, ply, lookahead);
    add_capture_helpers(side);
    return finish_list(node_type, side, count_after_early_cut);
}

}  // namespace quendo
