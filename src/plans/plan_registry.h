// The rule orders of the plan detector as data: per order one table of rows, each naming the
// rule as it is called, the function that runs it (none while the rule is not yet built), the
// condition it runs under and the reason codes it produces. The detector walks a table in
// order; the rule steps plug their functions into their rows.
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

inline constexpr int plan_row_code_capacity = 20;
struct plan_rule_row {
    int row;
    const char* call;   // the rule with the arguments the row passes
    plan_rule_fn rule;  // nullptr: not yet built
    plan_when when;
    std::uint8_t code_count;
    std::uint8_t codes[plan_row_code_capacity];
};

struct plan_rule_table {
    plan_rule_row* rows;
    int count;
};

// The rules built so far, by order and row (defined with the detector); the registry puts
// them into their rows before its tables are first read.
struct plan_built_rule {
    plan_order order;
    int row;
    plan_rule_fn rule;
};
extern const plan_built_rule plan_built_rules[];
extern const int plan_built_rule_count;

// The rows of one family of rules, listed in the family's own file.
struct plan_rule_set {
    const plan_built_rule* rules;
    int count;
};
extern const plan_rule_set plan_rules_forks;          // rules_forks.cpp
extern const plan_rule_set plan_rules_traps;          // rules_traps.cpp
extern const plan_rule_set plan_rules_slider_lines;   // rules_slider_lines.cpp
extern const plan_rule_set plan_rules_defenders;      // rules_defenders.cpp
extern const plan_rule_set plan_rules_pawns;          // rules_pawns.cpp
extern const plan_rule_set plan_rules_files;          // rules_files.cpp
extern const plan_rule_set plan_rules_enemy_traps;    // rules_enemy_traps.cpp
extern const plan_rule_set plan_rules_rook_files;     // rules_rook_files.cpp
extern const plan_rule_set plan_rules_rook_entries;   // rules_rook_entries.cpp
extern const plan_rule_set plan_rules_castle_walls;   // rules_castle_walls.cpp
extern const plan_rule_set plan_rules_silver_traps;   // rules_silver_traps.cpp
extern const plan_rule_set plan_rules_piece_attacks;  // rules_piece_attacks.cpp
extern const plan_rule_set plan_rules_king_area;      // rules_king_area.cpp
extern const plan_rule_set plan_rules_play;           // rules_play.cpp
extern const plan_rule_set plan_rules_corner_shapes;
extern const plan_rule_set plan_rules_corner_king;
extern const plan_rule_set plan_rules_backrank;
extern const plan_rule_set plan_rules_rank2;
extern const plan_rule_set plan_rules_castle_shapes;
extern const plan_rule_set plan_rules_king_drops;
extern const plan_rule_set plan_rules_king_defenders;
extern const plan_rule_set plan_rules_king_cover;
extern const plan_rule_set plan_rules_king_position;

// The table of an order (rows 1..count at rows[0..count-1]).
plan_rule_table plan_registry(plan_order order);
// Puts fn into the row (1-based) and returns what was there; a row out of range changes
// nothing and returns nullptr. The detector's own rules are installed at start-up; tests put
// spy rules in and the previous function back.
plan_rule_fn plan_registry_set_rule(plan_order order, int row, plan_rule_fn fn);
// Whether the row runs for this call on the current node state.
bool plan_row_runs(plan_when when, const plan_rule_call& call);
// The condition as written in the rule-order data file ("" for always).
const char* plan_when_text(plan_when when);
const char* plan_order_name(plan_order order);

}  // namespace quendo
