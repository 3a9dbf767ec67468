#include "support/engine_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "eval/eval_activity.h"
#include "eval/eval_cells.h"
#include "eval/eval_king_zone.h"
#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "movegen/attack_moves.h"
#include "movegen/attack_proposals.h"
#include "movegen/defence.h"
#include "movegen/evasions.h"
#include "movegen/king_guard.h"
#include "movegen/king_zone_attack.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/offence_controlled.h"
#include "movegen/offence_drops.h"
#include "movegen/positional.h"
#include "movegen/positional_context.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/promotion_raid.h"
#include "plans/threat_answers.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/list_modes.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/record_link.h"
#include "position/repetition.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/attack_lookahead.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/leaf_plan_record.h"
#include "search/move_estimate.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/opening_first_move.h"
#include "search/pv_table.h"
#include "search/related_probe.h"
#include "search/root_search.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/table_slot.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search/think_state.h"
#include "search/threat_replies.h"
#include "search/tt.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

// One kept value and how to put it back.
std::vector<std::function<void()>>& restorers() {
    static std::vector<std::function<void()>> list;
    return list;
}

template <typename T>
void keep(T& global) {
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_trivially_copyable_v<std::remove_all_extents_t<T>>);
        // Not value-initialised first: the copy overwrites every byte.
        std::shared_ptr<unsigned char[]> saved =
            std::make_shared_for_overwrite<unsigned char[]>(sizeof global);
        std::memcpy(saved.get(), &global, sizeof global);
        restorers().push_back(
            [&global, saved] { std::memcpy(&global, saved.get(), sizeof global); });
    } else {
        auto saved = std::make_shared<T>(global);
        restorers().push_back([&global, saved] { global = *saved; });
    }
}

template <typename T>
void keep(std::atomic<T>& global) {
    const T saved = global.load();
    restorers().push_back([&global, saved] { global.store(saved); });
}

template <typename T, std::size_t N>
void keep(std::atomic<T> (&globals)[N]) {
    for (std::atomic<T>& g : globals) keep(g);
}

template <typename... T>
void keep_all(T&... globals) {
    (keep(globals), ...);
}

// What changes while the engine works. Tables that are built once and then only read (the
// board geometry, the key tables, the castle templates, the zone tables) and the search
// tables owned through a pointer (transposition table, node hash, book hash, learning) are
// left alone: the tests that use those set them up themselves.
void keep_engine_state() {
    // The position stack and what is derived from it.
    keep_all(attack_map, pin_list, attacker_list, target_list, escape_state, hand_tally, movlist,
             piece_values, ply_board, slot_board, piece_list, hand_end, cur_ply, cur_board,
             cur_piece_list, cur_slot_board, board_ptr, teban, cur_move_no, cur_move, node_count,
             record_link, ply_hash_table, move_hash_table, root_snapshot, teai, start_position,
             custom_start_flag, tsume_line, tsume_root_ply, zobrist_key, tseme_first_move,
             sort_ties_reversed, normal_play, engine_thinking);
    // The search.
    keep_all(hanging_targets, score_inf, search_scored, related_probe_on, leaf_plan_stats,
             leaf_plan_verify, leaf_plan_mismatches, root_eval_sum, think_time_limit,
             time_check_clock, second_pass_pawn_marker, node_search_after_child_hook,
             node_search_keeps_leaf_captures, brinkmate_table, chosen_move_tag, king_plan_cache,
             select_trace_on, select_trace, random_mode, table_enable_flags, tseme_active,
             game_line_before_root, capture_list, own_best_gain, opp_best_gain, best_gain,
             threat_max, exchange_rich, recapture_square, side_is_sente, opp_index, mutual_gain,
             threat_length, root_threat_mode, king_danger_state, king_danger_code,
             move_value_gives_check, move_value_best_target, current_senkei, fixed_opening_style,
             opening_pattern_by_ply, pv_table, related_root_key, related_key,
             related_probe_deep_tt_move, root_values, root_replies, root_priorities, root_estimate,
             root_score, clear_candidate, root_unsettled, ponder_handover, evasion_filter_ran,
             evasion_probe_hook, search_root_key, search_root_stamp, predicted_reply, think_score,
             think_score_valid, think_side, think_stats, think_main_hook, mate_line_flag,
             search_node_state, threat_replies_last, ponder_thinking, ponder_started, user_abort,
             ponder_abort, solve_abort, pondering, think_ticks_base, time_stamp_slots);
    // The plans and the candidate generators.
    keep_all(active_castle_plan, castle_plan_index, castle_plan_senkei, plan_one_settled,
             senkei_random_digit, king_plan_context, plan_trace, plan_rule_stand_in, plan_list,
             plan_cache, plan_context, plan_add_trace, promotion_raid_sacrifice, answer_context,
             answer_trace_on, answer_trace, attack_move_list, pawn_drop_mate_refusals,
             proposal_context, proposal_trace_on, proposal_trace, defence_context,
             evasion_keep_tallies, guard_context, guard_trace_on, guard_trace, king_zone_target,
             kzone_sacrifice_test, threat_square, offence_context, saved_check_moves,
             check_moves_saved, offence_trace_on, offence_trace, controlled_sacrifice,
             offence_drops_sacrifice, positional_trace_on, positional_trace, movegen_side_colour,
             movegen_side_index, movegen_enemy_index, hand_attack_count, rook_behind_pawn);
    // The evaluation.
    keep_all(node_phase, eval_weight, eval_own_king, eval_enemy_king, eval_own_index,
             eval_enemy_index, eval_side, eval_own_best_net, eval_opp_best_net, eval_attack_force,
             root_bishops_in_hand, eval_count, eval_noise_flag, eval_breakdown_sink,
             eval_adjust_input_hook, pattern_table);
}

bool state_kept = false;

// Puts the kept state back (none when none was kept) and marks what the put-back invalidates.
void put_back_engine_state() {
    for (const auto& put_back : restorers()) put_back();
    // The maps were just written other than by a build: the next build must not take them for
    // the maps of a board it built before, nor a cache keyed by the maps' stamp for the maps
    // it read then.
    attack_maps_written();
    // The escape tests' clock reads count from here, as they do from a think's start.
    restart_escape_clock_count();
    settings::restore_default_settings();
}

// Whether the state must be kept. A process that runs a single test (ctest runs each test in
// a process of its own) starts it in the state the program started in and needs no copy to
// put back, unless that test puts the state back itself. Copying the state costs about a
// tenth of such a process's start, and the leak check at exit scans the copy again.
bool state_needed(const ::testing::UnitTest& unit) {
    if (unit.test_to_run_count() > 1 || GTEST_FLAG_GET(repeat) != 1) return true;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        if (suite.test_to_run_count() > 0 && std::strcmp(suite.name(), self_reset_suite) == 0)
            return true;
    }
    return false;
}

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    // Called once the filter has chosen the tests, before any of them or any suite's set-up
    // runs: the state is still the one the program started in.
    void OnTestProgramStart(const ::testing::UnitTest& unit) override {
        if (!state_needed(unit)) return;
        keep_engine_state();
        state_kept = true;
    }
    void OnTestStart(const ::testing::TestInfo&) override { put_back_engine_state(); }
};

}  // namespace

void install_engine_state_reset() {
    init_board_tables();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
}

void reset_engine_state() {
    if (!state_kept) {
        ADD_FAILURE() << "no engine state was kept to put back: a test that puts it back "
                         "itself belongs to the suite "
                      << self_reset_suite;
        return;
    }
    put_back_engine_state();
}

bool engine_state_kept() {
    return state_kept;
}

}  // namespace quendo::test
