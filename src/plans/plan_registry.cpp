#include "plans/plan_registry.h"

#include <initializer_list>

#include "position/position_stack.h"
#include "search/engine_flags.h"

namespace quendo {
namespace {

#include "plans/plan_order_data.inc"

// The king-position plans run as groups; their bodies come with the king-plan rules.
plan_rule_row plan_order_king[11] = {
    {1, "king_lines_by_own_king", nullptr, plan_when::always, 1, {0}},
    {2, "king_shield_bishop", nullptr, plan_when::always, 1, {0}},
    {3, "king_guard_drops", nullptr, plan_when::always, 1, {0}},
    {4, "king_corner_gold_bishop", nullptr, plan_when::always, 1, {80}},
    {5, "king_corner_silver_horse", nullptr, plan_when::always, 2, {80, 81}},
    {6, "king_confined_rook", nullptr, plan_when::always, 2, {18, 35}},
    {7, "king_trap_major", nullptr, plan_when::always, 1, {20}},
    {8, "king_fork_drops", nullptr, plan_when::always, 1, {3}},
    {9, "king_silver_beside_king", nullptr, plan_when::always, 1, {40}},
    {10, "king_side_capture", nullptr, plan_when::always, 1, {33}},
    {11, "king_backrank_drops", nullptr, plan_when::always, 1, {36}},
};

plan_rule_table table_of(plan_order order) {
    switch (order) {
        case plan_order::full:
            return {plan_order_full, 117};
        case plan_order::short_order:
            return {plan_order_short, 16};
        case plan_order::mid:
            return {plan_order_mid, 33};
        case plan_order::king:
            return {plan_order_king, 11};
    }
    return {nullptr, 0};
}

void install_rule_set(const plan_rule_set& set) {
    for (int i = 0; i < set.count; ++i) {
        const plan_built_rule& b = set.rules[i];
        const plan_rule_table t = table_of(b.order);
        if (b.row >= 1 && b.row <= t.count) t.rows[b.row - 1].rule = b.rule;
    }
}

void install_built_rules() {
    install_rule_set({plan_built_rules, plan_built_rule_count});
    for (const plan_rule_set* set :
         {&plan_rules_forks,         &plan_rules_traps,        &plan_rules_slider_lines,
          &plan_rules_defenders,     &plan_rules_pawns,        &plan_rules_files,
          &plan_rules_enemy_traps,   &plan_rules_rook_files,   &plan_rules_rook_entries,
          &plan_rules_castle_walls,  &plan_rules_silver_traps, &plan_rules_piece_attacks,
          &plan_rules_king_area,     &plan_rules_play,         &plan_rules_corner_shapes,
          &plan_rules_corner_king,   &plan_rules_backrank,     &plan_rules_rank2,
          &plan_rules_castle_shapes, &plan_rules_king_drops,   &plan_rules_king_defenders,
          &plan_rules_king_cover,    &plan_rules_king_position})
        install_rule_set(*set);
}

}  // namespace

plan_rule_table plan_registry(plan_order order) {
    static const bool installed = (install_built_rules(), true);
    (void)installed;
    return table_of(order);
}

plan_rule_fn plan_registry_set_rule(plan_order order, int row, plan_rule_fn fn) {
    const plan_rule_table t = plan_registry(order);
    if (row < 1 || row > t.count) return nullptr;
    const plan_rule_fn old = t.rows[row - 1].rule;
    t.rows[row - 1].rule = fn;
    return old;
}

bool plan_row_runs(plan_when when, const plan_rule_call& call) {
    switch (when) {
        case plan_when::always:
            return true;
        case plan_when::not_quick:
            return call.quick == 0;
        case plan_when::own_plans:
            return call.answer_mode == 0;
        case plan_when::not_quick_own_plans:
            return call.quick == 0 && call.answer_mode == 0;
        case plan_when::early_stage_or_not_quick:
            return game_stage <= 1 || call.quick == 0;
        case plan_when::stage_at_most_2:
            return game_stage <= 2;
        case plan_when::not_quick_root_high_level:
            return call.quick == 0 && cur_ply <= 1 && search_level > 2;
    }
    return false;
}

const char* plan_when_text(plan_when when) {
    switch (when) {
        case plan_when::always:
            return "";
        case plan_when::not_quick:
            return "quick = 0";
        case plan_when::own_plans:
            return "answer_mode = 0";
        case plan_when::not_quick_own_plans:
            return "quick = 0 and answer_mode = 0";
        case plan_when::early_stage_or_not_quick:
            return "game_stage ≤ 1 or quick = 0";
        case plan_when::stage_at_most_2:
            return "game_stage ≤ 2";
        case plan_when::not_quick_root_high_level:
            return "quick = 0 and cur_ply ≤ 1 and search_level > 2";
    }
    return "?";
}

const char* plan_order_name(plan_order order) {
    switch (order) {
        case plan_order::full:
            return "full";
        case plan_order::short_order:
            return "short";
        case plan_order::mid:
            return "mid";
        case plan_order::king:
            return "king";
    }
    return "?";
}

}  // namespace quendo
