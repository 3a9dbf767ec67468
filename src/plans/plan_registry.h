// The rule orders of the plan detector as data: per order one constant table of rows, each
// naming the rule as it is called, the function that runs it, the condition it runs under and
// the reason codes it produces. The tables are built at compile time (the full, short and mid
// orders from data/engine/plan_order.txt, through plan_order_data.inc); the detector walks a
// table in order.
#pragma once

#include <cstdint>

namespace quendo {

// The arguments of one detection, handed to every rule; row is the registry row being run.
struct plan_rule_call {
    int side = 0;
    int quick = 0;
    int answer_mode = 0;
    int row = 0;
    // The king-position plans' first_only (the fork group stops after its first plan).
    int first_only = 0;
};
using plan_rule_fn = void (*)(const plan_rule_call&);

// When a row runs (read from the call and the node state).
enum class plan_when : std::uint8_t {
    always,
    not_quick,                  // quick = 0
    own_plans,                  // answer_mode = 0
    not_quick_own_plans,        // quick = 0 and answer_mode = 0
    early_stage_or_not_quick,   // game_stage <= 1 or quick = 0
    stage_at_most_2,            // game_stage <= 2
    not_quick_root_high_level,  // quick = 0, cur_ply <= 1 and search_level > 2
};

// The orders: the full detector, its two reduced forms, and the groups of the king-position
// plans.
enum class plan_order : std::uint8_t { full, short_order, mid, king };
inline constexpr int plan_order_count = 4;

inline constexpr int plan_row_code_capacity = 20;
struct plan_rule_row {
    int row;
    const char* call;  // the rule with the arguments the row passes
    plan_rule_fn rule;
    plan_when when;
    std::uint8_t code_count;
    std::uint8_t codes[plan_row_code_capacity];
};

struct plan_rule_table {
    const plan_rule_row* rows;
    int count;
};

// The table of an order (rows 1..count at rows[0..count-1]).
plan_rule_table plan_registry(plan_order order);
// Runs the rows of an order whose condition has its bit set in `holds` (plan_when_mask), in
// order, with call.row set to each row's number.
void plan_run_rows(plan_order order, const plan_rule_call& call, unsigned holds);
// Runs the king-position groups first..last in order (call.row set to each group's number);
// true as soon as a group leaves a plan in plan_list under call.first_only.
bool plan_run_king_groups(int first, int last, const plan_rule_call& call);
// Whether the row runs for this call on the current node state.
bool plan_row_runs(plan_when when, const plan_rule_call& call);
// The condition as written in the rule-order data file ("" for always).
const char* plan_when_text(plan_when when);
const char* plan_order_name(plan_order order);

}  // namespace quendo
