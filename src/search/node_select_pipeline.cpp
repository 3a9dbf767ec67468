// select_node_moves: the fixed pipeline of the node move selection. Each numbered block below
// is one step; with the trace on, every step that runs notes how the list's count changed.
#include <algorithm>
#include <array>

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
void note(const char* step, int before) {
    if (select_trace_on) select_trace.push_back({step, count_now() - before});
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
// guard's other rules (the guard itself runs later in the pipeline). The guard hub is run on a
// copy of the list only to fill its context.
void gen_king_side_moves_near(int side) {
    const movlist_t saved = cur_movlist();
    const bool trace = guard_trace_on;
    guard_trace_on = false;
    gen_king_guard(side);
    guard_trace_on = trace;
    cur_movlist() = saved;
    if (!guard_context.guard_king_sq) return;
    guard_pawn_vs_front_attackers();
    guard_king_step_out();
    guard_pinned_pieces();
    guard_pile_on_forked_target();
    guard_castle_corner_steps();
    guard_make_king_room();
    guard_pawn_behind_pawn_attack();
    guard_knight_and_front();
    guard_block_attack_lines();
    guard_defender_line_drops();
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

int select_node_moves(int type, int side, node_cache_t& cache) {
    if (select_trace_on) select_trace.clear();
    const int ply = cur_ply;
    const int lvl = level_index();
    const int opp = opponent_of(side);
    const bool lookahead = tseme_active != 0;
    int before = 0;

    // 1. A stop request leaves the search here at odd plies.
    if (ply & 1) {
        mate_result_store_on = 0;
        poll_abort();
    }

    // 2.
    node_begin(side);
    if (!cache.maps_built()) {
        build_attack_maps();
        cache.set_maps_built();
    }
    if (ply == 0) search_depth = 0;
    note("2 begin", 0);
    refresh_cur_pointers();
    const int own_king = cur_piece_list[king_slot(side)];
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];

    // 3. In check: the evasions alone.
    if (is_board_square(own_king) && attack_map.full.count(own_king, side_index(opp)) != 0) {
        gen_evasions_node(side, own_king);
        note("3 evasions", 0);
        if (count_now() == 0) return select_no_evasion;
        prune_by_history(side);
        if (count_now() == 0) return select_no_evasion;
        apply_killer_bonuses(side);
        return count_now();
    }

    // 4. After a brinkmate candidate of the root: the replies to its threat.
    if (ply == 1 && low_tag(move_at(0)) == tag_brinkmate) {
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

    // 5. Ply 3 under the root's mate threat, after a checking root move: the quick mate.
    if (ply == 3 && threat_length != 0 && low_tag(move_at(0)) == tag_check) {
        int r;
        {
            node_count_scope nodes;
            r = search_tsume_quick(side, 2, 11, 0);
        }
        note("5 quick-mate", 0);
        if (r > 0 && place_mate_move()) return select_mate_found;
        restart_node(side);
    }

    // 6. The own short mate, with the refuted checks kept for step 8.
    kept_checks_t checks;
    if (ply != 0) {
        const int depth = search_depth;
        const int r = king_danger_level(opp);
        const bool run = depth <= 2 || (lvl >= 4 && depth <= 7) || (depth < 6 && r > 0) ||
                         depth <= mate_depth_table[lvl] + 1;
        if (run) {
            int n = 1;
            if (lvl >= 6 && depth <= 5 && r > 1)
                n = 5;
            else if (r > 1 && ((lvl >= 3 && depth <= 4) || (lvl >= 4 && depth <= 5) ||
                               (lvl >= 6 && depth <= 6)))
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
                return select_mate_found;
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
    }

    // 7. The opponent's mate threat.
    if (ply >= 1) {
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
            else if ((lvl >= 4 && depth <= 6) ||
                     (game_stage >= 2 && depth <= mate_depth_table[lvl]) ||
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
            else if (d > 1 && ((lvl >= 6 && depth <= 5) || (lvl >= 4 && depth <= 4) ||
                               (lvl >= 3 && depth <= 3)))
                v = 3;
            else if (lvl >= 2 && depth <= 1 && d > 1)
                v = 3;
            else
                v = 1;
            if (lvl >= 3 && ply == 2 && d > 1 && c >= kind_silver) u = 7;
            next = 6;
        }
        if (next == 6) {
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
        }
    }

    // 8. The refuted checks of step 6 near the root.
    if (search_depth <= 4 && checks.count) {
        before = count_now();
        for (int i = 0; i < checks.count; ++i)
            movlist_add_tagged(checks.move[i].from, checks.move[i].to, 100, tag_check);
        note("8 kept-checks", before);
    }

    // 9. A fixed opening move.
    before = count_now();
    if (opening_first_move(side) == 1) {
        movlist_add(cur_move.from, cur_move.to, 100);
        movlist_sort();
        note("9 opening-move", before);
        return count_now();
    }

    // 10-12. King danger, the capture lists and the node's gains.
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

    // 13-15. The node's captures and the answers to the opponent's.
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

    // 16. Sort and the early cut.
    before = count_now();
    movlist_filter_sort();
    early_cut();
    const int count_after_early_cut = count_now();
    note("16 early-cut", before);

    // 17-18. Pattern sequences and plans.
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

    // 19. A big own capture ends the quiet generators early.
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

    if (!to_prune) {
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

        // 25-26. Positional generators and the edge pawn.
        if (type == node_type_normal && !lookahead) {
            const int c = count_now();
            before = c;
            const int depth = search_depth;
            const bool pawns_bishops = hand_only(0, 1u << kind_pawn | 1u << kind_bishop) &&
                                       hand_only(1, 1u << kind_pawn | 1u << kind_bishop);
            const bool pawns_only = hand_only(0, 1u << kind_pawn) && hand_only(1, 1u << kind_pawn);
            if (ply == 0) {
                const bool skip =
                    (game_stage < 2 && opp_best_gain >= 38 && threat_max >= opp_best_gain &&
                     c >= 5) ||
                    (c >= 60 && king_danger_code[side_index(side)] == 1) ||
                    (n > 0 && best_gain >= piece_values.promo_gain[kind_bishop] && c > 6 &&
                     (c > 11 || own_best_gain >= 25) && (own_best_gain > 0 || n > 1));
                if (!skip) gen_positional(side);
                note(skip ? "25 positional-skipped" : "25 positional", before);
            } else if (ply == 1) {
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
            } else if (depth <= 2) {
                if (ply == 2 && (best_gain < 9 || c < 8))
                    positional_run<gen_opening_strategy_moves>(side);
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
    }

    // 27. Pruning by the line's history and the list cut.
    before = count_now();
    prune_by_history(side);
    if (lookahead && ply == 0) prune_lookahead_root_moves();
    movlist_filter_sort();
    note("27 history-prune", before);
    before = count_now();
    node_list_cut(side);
    note("27 list-cut", before);

    // 28. Capture helpers.
    before = count_now();
    add_pawn_recaptures(side);
    note("28 pawn-recaptures", before);
    before = count_now();
    prune_drop_exchange();
    note("28 drop-exchange", before);
    bonus_recaptures();
    before = count_now();
    add_redrop_after_trade(side);
    note("28 redrop", before);

    // 29. The pass move.
    before = count_now();
    if (add_pass_move(type, side, count_after_early_cut)) note("29 pass", before);

    // 30. Killer bonuses and unsafe pawn drops.
    apply_killer_bonuses(side);
    demote_unsafe_pawn_drops(side);
    note("30 ordering", count_now());
    return count_now();
}

}  // namespace quendo
