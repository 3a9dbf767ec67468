#include "plans/plan_detect.h"

#include "plans/plan_when_mask.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

king_plan_context_t king_plan_context;
const std::uint8_t king_plan_depth_table[8] = {0, 4, 5, 6, 7, 8, 9, 10};
plan_trace_fn plan_trace = nullptr;
plan_rule_fn plan_rule_stand_in[plan_order_count] = {};

namespace {

// The function a row runs: its rule, or the stand-in set for its order.
plan_rule_fn rule_to_run(plan_order order, const plan_rule_row& row) {
    const plan_rule_fn stand_in = plan_rule_stand_in[static_cast<int>(order)];
    return stand_in ? stand_in : row.rule;
}

// Runs the rows of an order whose condition holds, in order.
void run_order(plan_order order, const plan_rule_call& base) {
    const plan_rule_table t = plan_registry(order);
    const unsigned holds = plan_when_mask(base);
    plan_rule_call call = base;
    // Without a trace or a stand-in (both are set between detections, never by a rule) the
    // walk is only the condition test and the call: it runs for every row of every order the
    // search asks for, most of whose rules return at their first test.
    if (!plan_trace && !plan_rule_stand_in[static_cast<int>(order)]) {
        plan_run_rows(order, base, holds);
        return;
    }
    for (int i = 0; i < t.count; ++i) {
        const plan_rule_row& row = t.rows[i];
        call.row = row.row;
        const bool ran = (holds >> static_cast<unsigned>(row.when)) & 1u;
        if (plan_trace) plan_trace(order, row, ran);
        if (ran) rule_to_run(order, row)(call);
    }
}

// Runs one king-plan group (row); true when first_only asks to stop here.
bool run_king_group(int group, const plan_rule_call& call, int first_only) {
    const plan_rule_row& row = plan_registry(plan_order::king).rows[group - 1];
    plan_rule_call c = call;
    c.row = group;
    if (plan_trace) plan_trace(plan_order::king, row, true);
    rule_to_run(plan_order::king, row)(c);
    return first_only && plan_list.count > 0;
}

}  // namespace

int plan_detect(int side, int quick, int answer_mode) {
    plan_setup_side(side);
    run_order(plan_order::full, {side, quick, answer_mode, 0});
    plan_sort();
    return plan_list.count;
}

int plan_detect_short(int side, int quick) {
    plan_setup_side(side);
    run_order(plan_order::short_order, {side, quick, 0, 0});
    return plan_list.count;
}

int plan_detect_mid(int side, int quick) {
    plan_setup_side(side);
    run_order(plan_order::mid, {side, quick, 0, 0});
    return plan_list.count;
}

void king_plan_setup(int side) {
    refresh_cur_pointers();
    const bool s = side != 0;
    king_plan_context.side_index = s ? 1 : 0;
    king_plan_context.forward_step = s ? -1 : 1;
    king_plan_context.backward_step = s ? 1 : -1;
    king_plan_context.own_king_sq = cur_piece_list[s ? sente_king_slot : gote_king_slot];
    king_plan_context.enemy_king_sq = cur_piece_list[s ? gote_king_slot : sente_king_slot];
    king_plan_context.side_colour = s ? 0x80 : 0;
    king_plan_context.enemy_colour = s ? 0 : 0x80;
    king_plan_context.enemy_index = s ? 0 : 1;
    king_plan_context.fork_best_sq = 0;
    king_plan_context.fork_second_sq = 0;
}

int plan_detect_king(int first_only, int side) {
    plan_list.count = 0;
    const int level = search_level < 0 ? 0 : search_level > 7 ? 7 : search_level;
    if (search_depth > king_plan_depth_table[level]) return 0;
    king_plan_setup(side);
    const plan_rule_call call{side, 0, 0, 0, first_only};
    // Without a trace or a stand-in the groups are called by name.
    if (!plan_trace && !plan_rule_stand_in[static_cast<int>(plan_order::king)]) {
        if (plan_run_king_groups(1, 3, call)) return plan_list.count;
        if (rule_depth_limit() >= search_depth) return plan_list.count;
        plan_run_king_groups(4, 11, call);
        return plan_list.count;
    }
    for (int g = 1; g <= 3; ++g)
        if (run_king_group(g, call, first_only)) return plan_list.count;
    if (rule_depth_limit() >= search_depth) return plan_list.count;
    for (int g = 4; g <= 11; ++g)
        if (run_king_group(g, call, first_only)) return plan_list.count;
    return plan_list.count;
}

void plan_king_side_capture_hub() {
    const int ek = plan_context.enemy_king_sq;
    if (!is_board_square(ek)) return;
    const bool s = plan_context.side_colour != 0;
    // The enemy king's rank counted from its own back rank.
    const int rank = s ? rank_of(ek) : 10 - rank_of(ek);
    if (rank != 1 && rank != 2) return;
    const int c = rank == 1 ? ek + plan_context.backward_step : ek;
    // Seen from the side, +10 first and then -10; the mirror for gote.
    const int d = s ? 10 : -10;
    plan_king_side_capture(c, d);
    plan_king_side_capture(c, -d);
}

void plan_king_side_capture(int c, int d) {
    const attack_table& map = attack_map.free;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const int side = plan_context.side_colour, enemy = plan_context.enemy_colour;
    const int a = c + d;
    if (!is_board_square(a) || cur_board[a] != empty_code) return;
    if (map.count(a, si) == 0 || map.count(a, ei) >= 3) return;
    const int u = a + plan_context.forward_step;
    if (!is_board_square(u)) return;
    const int target = cur_board[u];
    if (!is_piece(target) || owner_of(target) != enemy) return;
    const int behind = a + plan_context.backward_step;
    const bool own_silver_behind = is_board_square(behind) && is_piece(cur_board[behind]) &&
                                   cur_board[behind] == make_piece(side, kind_silver);
    const bool gold_ok = kind_of(target) == kind_gold || hand_count(si, kind_gold) > 0;
    const bool silver_ok =
        own_silver_behind && (kind_of(target) == kind_silver || hand_count(si, kind_silver) > 0);
    if (!gold_ok && !silver_ok) return;
    const int ek = plan_context.enemy_king_sq;
    if (map.count(u, si) == 0 || map.first(u, ei) != ek) return;
    const int first_e_a = map.first(a, ei);
    if (first_e_a != ek && first_e_a != u) return;
    const int from = map.first(u, si);
    if (from == map.first(a, si)) return;
    const int to = promotion_status_at(from, u) != 0 ? promote_to(u) : u;
    plan_add(from, to, 50, plan_reason::king_side_capture, 0, 0);
}

}  // namespace quendo
