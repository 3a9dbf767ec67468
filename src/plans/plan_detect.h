// The plan detector: for one side it runs a fixed order of plan rules (see plan_registry.h)
// that fill plan_list, with the quick and answer-mode skips. Three entry points share the
// set-up (plan_setup_side): the full detector, which sorts the list at the end, and the two
// reduced orders, which leave it in insertion order. The king-position plans have their own
// entry with its own context.
//
// The caller has built the current ply's attack maps, pin lists and hand tallies and set the
// node state the rules read (game_stage, search_level, search_depth, cur_ply, the gains).
#pragma once

#include <cstdint>

#include "plans/plan_list.h"
#include "plans/plan_registry.h"

namespace quendo {

// Each returns the plan count (0..12).
int plan_detect(int side, int quick, int answer_mode);
int plan_detect_short(int side, int quick);
int plan_detect_mid(int side, int quick);

// The context of the king-position plans (kept apart from plan_context: those rules keep
// their own pair of fork squares).
struct king_plan_context_t {
    int side_index = 1;
    int forward_step = -1;
    int backward_step = 1;
    std::uint8_t own_king_sq = 0;
    std::uint8_t enemy_king_sq = 0;
    std::uint8_t side_colour = 0x80;
    std::uint8_t enemy_colour = 0;
    std::uint8_t enemy_index = 0;
    std::uint8_t fork_best_sq = 0;
    std::uint8_t fork_second_sq = 0;
};
extern king_plan_context_t king_plan_context;
// By search_level: the deepest search_depth at which the king-position plans run.
extern const std::uint8_t king_plan_depth_table[8];
void king_plan_setup(int side);
// The king-position plans: empties the list, gives up beyond the depth table, then runs the
// groups in order; with first_only it stops after the first group that produced a plan, and
// past the third group only when rule_depth_limit() is below search_depth.
int plan_detect_king(int first_only, int side);

// The mid order's own rules. The hub takes the square in front of an enemy king on its first
// rank, or the king's own square on its second, and looks on both sides of it.
void plan_king_side_capture_hub();
void plan_king_side_capture(int square, int step);

// Called for every row the detectors reach, when set: ran is false for a row whose condition
// does not hold.
using plan_trace_fn = void (*)(plan_order order, const plan_rule_row& row, bool ran);
extern plan_trace_fn plan_trace;
// By order: when set, the detector calls this function in place of the rule of every row of
// the order that runs (tests watch which rows run and with which call). Null in the program.
extern plan_rule_fn plan_rule_stand_in[plan_order_count];

}  // namespace quendo
