/*
 * Runs the rules that propose plans, in the order set by one of four constant tables, and
 * describes those tables to callers. A caller turns the search state into a bit mask with
 * plan_when_mask, then passes it to plan_run_rows, which walks the chosen table and calls the
 * rules whose condition bit is set. The king table can also be run in part, by row range, through
 * plan_run_king_groups, which reads the shared plan_list to know when to stop. The remaining
 * functions expose a table as a pointer and length, test one condition directly, or give display
 * text.
 */
#include "plans/plan_registry.h"

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/plan_when_mask.h"
#include "plans/rules_backrank.h"
#include "plans/rules_castle_shapes.h"
#include "plans/rules_castle_walls.h"
#include "plans/rules_corner_king.h"
#include "plans/rules_corner_shapes.h"
#include "plans/rules_defenders.h"
#include "plans/rules_enemy_traps.h"
#include "plans/rules_files.h"
#include "plans/rules_forks.h"
#include "plans/rules_king_area.h"
#include "plans/rules_king_cover.h"
#include "plans/rules_king_defenders.h"
#include "plans/rules_king_drops.h"
#include "plans/rules_king_position.h"
#include "plans/rules_pawns.h"
#include "plans/rules_piece_attacks.h"
#include "plans/rules_play.h"
#include "plans/rules_rank2.h"
#include "plans/rules_rook_entries.h"
#include "plans/rules_rook_files.h"
#include "plans/rules_silver_traps.h"
#include "plans/rules_slider_lines.h"
#include "plans/rules_traps.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"

namespace quendo {
namespace {

#include "plans/plan_order_data.inc"

// A rule that takes none of the call's arguments.
template <void (*rule)()>
void no_args(const plan_rule_call&) {
    rule();
}

// Unlike the groups wrapped by no_args, this one forwards first_only, so the fork rule itself
// knows that one plan is enough.
void king_fork_group(const plan_rule_call& c) {
    plan_king_fork_drops(c.first_only);
}

// The king-position plans run as groups, one row each.
using enum plan_when;
// Fields are row number, name, rule, condition, code count and codes. Row 5, for example, declares
// two codes, 80 and 81. Callers of plan_run_king_groups select by row number, so inserting or
// reordering groups shifts the ranges they must pass.
constexpr plan_rule_row plan_order_king[11] = {
    {1, "king_lines_by_own_king", no_args<king_lines_by_own_king>, always, 1, {0}},
    {2, "king_shield_bishop", no_args<king_shield_bishop>, always, 1, {0}},
    {3, "king_guard_drops", no_args<king_guard_drops>, always, 1, {0}},
    {4, "king_corner_gold_bishop", no_args<plan_king_corner_gold_bishop>, always, 1, {80}},
    {5, "king_corner_silver_horse", no_args<plan_king_corner_silver_horse>, always, 2, {80, 81}},
    {6, "king_confined_rook", no_args<plan_king_confined_rook>, always, 2, {18, 35}},
    {7, "king_trap_major", no_args<plan_king_trap_major>, always, 1, {20}},
    {8, "king_fork_drops", king_fork_group, always, 1, {3}},
    {9, "king_silver_beside_king", no_args<plan_king_silver_beside>, always, 1, {40}},
    {10, "king_side_capture", no_args<plan_king_side_capture_group>, always, 1, {33}},
    {11, "king_backrank_drops", no_args<plan_king_backrank_drops>, always, 1, {36}},
};

// Every row numbered in order, with no more codes than a row holds, checked when the tables
// are compiled (a row without its rule does not compile: the fields after it would not fit).
template <std::size_t N>
constexpr bool rows_complete(const plan_rule_row (&rows)[N]) {
    // Row numbers start at 1 while the index starts at 0, so the entry at index 4 must carry row
    // 5; a skipped, repeated or swapped number fails the build.
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].row != static_cast<int>(i) + 1 || rows[i].code_count > plan_row_code_capacity)
            return false;
    return true;
}
static_assert(rows_complete(plan_order_full));
static_assert(rows_complete(plan_order_short));
static_assert(rows_complete(plan_order_mid));
static_assert(rows_complete(plan_order_king));

// The rows of a table whose condition holds, in order, each called by name rather than
// through its pointer: the rules are known when this is compiled, and a call through a table
// of pointers is a jump the processor must guess at every row of every detection.
template <const plan_rule_row* rows, std::size_t... i>
void run_rows_by_name(plan_rule_call call, unsigned holds, std::index_sequence<i...>) {
    // The call was taken by value, so writing the row number changes only this pass's copy. A row
    // marked always runs even if its bit is missing from the mask. The mask is not recomputed
    // between rows.
    const auto run = [&](const plan_rule_row& row, auto rule) {
        if (row.when == plan_when::always || ((holds >> static_cast<unsigned>(row.when)) & 1u)) {
            call.row = row.row;
            // The rule travels in the type of the integral_constant, which makes the callee a
            // compile-time constant here; using row.rule instead would bring back the indirect
            // call.
            decltype(rule)::value(call);
        }
    };
    (run(rows[i], std::integral_constant<plan_rule_fn, rows[i].rule>{}), ...);
}

// The array parameter is unnamed because it serves only to deduce n; the rows themselves come from
// the template argument, so both must name the same table.
template <const plan_rule_row* rows, std::size_t n>
void run_table_by_name(const plan_rule_row (&)[n], const plan_rule_call& call, unsigned holds) {
    run_rows_by_name<rows>(call, holds, std::make_index_sequence<n>{});
}

// The king groups numbered first..last, in order, each called by name; true as soon as one
// leaves a plan under call.first_only.
template <std::size_t... i>
bool run_king_groups_by_name(int first, int last, plan_rule_call call, std::index_sequence<i...>) {
    // The row's condition is not consulted here, so a king row given one other than always would
    // still run by this path. The count covers the whole list: plans present before the call also
    // end the run after the first group in range.
    const auto run = [&](const plan_rule_row& row, auto rule) {
        if (row.row < first || row.row > last) return false;
        call.row = row.row;
        decltype(rule)::value(call);
        return call.first_only && plan_list.count > 0;
    };
    // The fold over || runs left to right and stops at the first true. With first 4 and last 6,
    // rows 1 to 3 return false without calling their rule, then 4, 5 and 6 run unless one of them
    // ends it.
    return (
        run(plan_order_king[i], std::integral_constant<plan_rule_fn, plan_order_king[i].rule>{}) ||
        ...);
}

}  // namespace

// Without first_only the result is false even when groups added plans, so it cannot be used to ask
// whether something was found.
bool plan_run_king_groups(int first, int last, const plan_rule_call& call) {
    return run_king_groups_by_name(first, last, call,
                                   std::make_index_sequence<std::size(plan_order_king)>{});
}

// The mask must use the bit layout of plan_when_mask; a zero mask still runs the rows marked
// always.
void plan_run_rows(plan_order order, const plan_rule_call& call, unsigned holds) {
    switch (order) {
        case plan_order::full:
            return run_table_by_name<plan_order_full>(plan_order_full, call, holds);
        case plan_order::short_order:
            return run_table_by_name<plan_order_short>(plan_order_short, call, holds);
        case plan_order::mid:
            return run_table_by_name<plan_order_mid>(plan_order_mid, call, holds);
        case plan_order::king:
            return run_table_by_name<plan_order_king>(plan_order_king, call, holds);
    }
}

// The returned pointer refers to constant tables with static storage, so it stays valid for the
// whole program. A value outside the enum gives a null table of length 0.
plan_rule_table plan_registry(plan_order order) {
    switch (order) {
        case plan_order::full:
            return {plan_order_full, static_cast<int>(std::size(plan_order_full))};
        case plan_order::short_order:
            return {plan_order_short, static_cast<int>(std::size(plan_order_short))};
        case plan_order::mid:
            return {plan_order_mid, static_cast<int>(std::size(plan_order_mid))};
        case plan_order::king:
            return {plan_order_king, static_cast<int>(std::size(plan_order_king))};
    }
    return {nullptr, 0};
}

// These conditions are written a second time in plan_when_mask; change both together, or a row's
// answer here will differ from what plan_run_rows does.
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

// Each condition sets the bit at its enum value. With quick 0, answer_mode 1, game_stage 2 and
// cur_ply 3, the bits set are always, not_quick, early_stage_or_not_quick and stage_at_most_2. The
// stage, ply and level are read from globals, so the mask is valid only while those and the call
// stay unchanged.
unsigned plan_when_mask(const plan_rule_call& call) {
    const bool not_quick = call.quick == 0;
    const bool own = call.answer_mode == 0;
    const auto bit = [](plan_when when, bool holds) {
        return holds ? 1u << static_cast<unsigned>(when) : 0u;
    };
    return bit(plan_when::always, true) | bit(plan_when::not_quick, not_quick) |
           bit(plan_when::own_plans, own) | bit(plan_when::not_quick_own_plans, not_quick && own) |
           bit(plan_when::early_stage_or_not_quick, game_stage <= 1 || not_quick) |
           bit(plan_when::stage_at_most_2, game_stage <= 2) |
           bit(plan_when::not_quick_root_high_level, not_quick && cur_ply <= 1 && search_level > 2);
}

// An unconditional row gives an empty text, while a value outside the enum gives a question mark,
// so the two can be told apart.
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
