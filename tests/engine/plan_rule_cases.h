// Shared by the plan-rule tests that run one rule alone on small boards: the plans of
// plan_list as "reason score from to extra_square extra_value" (a drop written as the kind's
// letter and "*", a promotion as "+"), and each case run for sente and again for gote on the
// board turned half round, which must read back the same. Every run also checks that the rule
// left the position as it was and proposed only moves of the side's own pieces.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo::test::plan_rule_cases {

using rule_fn = void (*)();

// The node state a case runs under: game stage, the ply the position is copied to (and
// examined at), search depth, and search level (-1 leaves search_level as it is).
struct node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int level = -1;
};

// A gote run's squares read back as the sente run's (the board turned half round).
inline int view_square(int s, bool turned) {
    return turned && is_board_square(s) ? 110 - s : s;
}

// The plans of plan_list in list order.
inline std::string plans_text(bool turned) {
    auto sq = [turned](int s) { return std::to_string(view_square(s, turned)); };
    std::string out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (i) out += ", ";
        static const char letters[] = ".PLNSGBRK";
        const std::string from =
            is_hand_slot(e.from)
                ? std::string(1, letters[unpromoted_kind(cur_board[e.from]) & 7]) + "*"
                : sq(e.from);
        out += std::to_string(e.reason) + " " + std::to_string(e.score) + " " + from + " " +
               sq(e.to & 0x7F) + ((e.to & 0x80) ? "+" : "") + " " + sq(e.extra_square) + " " +
               sq(e.extra_value);
    }
    return out;
}

inline std::string run_rule(rule_fn rule, const std::string& sfen, int side, node n = {}) {
    EXPECT_TRUE(set_target_node(sfen, node_setup{n.stage, n.ply, n.depth}));
    const int saved_level = search_level;
    if (n.level >= 0) search_level = n.level;
    best_gain = own_best_gain = opp_best_gain = 0;
    plan_setup_side(side);
    const state_snapshot before = state_snapshot::take();
    rule();
    // Whatever the case expects, the rule reads the position without changing it and moves only
    // the side's own pieces onto board squares.
    EXPECT_TRUE(before == state_snapshot::take()) << "the rule changed the position";
    search_level = saved_level;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << "from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << "to " << int(e.to);
    }
    return plans_text(side == gote);
}

// Runs a whole detector (a lambda calling plan_detect and its kin) for the side and prints,
// in list order, only the plans whose reason is one of the family's codes: the other families'
// rules run in the same orders.
template <typename Detect>
std::string detect_text(const std::string& sfen, int side, Detect detect,
                        std::initializer_list<int> codes, node n = {}) {
    EXPECT_TRUE(set_target_node(sfen, node_setup{n.stage, n.ply, n.depth}));
    best_gain = own_best_gain = opp_best_gain = 0;
    detect(side);
    const plan_list_t all = plan_list;
    plan_list.count = 0;
    for (int i = 0; i < all.count; ++i)
        for (int code : codes)
            if (all.entry[i].reason == code) plan_list.entry[plan_list.count++] = all.entry[i];
    return plans_text(side == gote);
}

struct rule_case {
    const char* what;
    std::string sfen;
    const char* expected;
    node n = {};
};

// Each case for sente, then for gote on the board turned half round.
inline void check_cases(rule_fn rule, const std::vector<rule_case>& cases) {
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_rule(rule, c.sfen, sente, c.n), c.expected) << c.sfen;
        const std::string other = mirror_sfen(c.sfen);
        EXPECT_EQ(run_rule(rule, other, gote, c.n), c.expected) << other;
    }
}

}  // namespace quendo::test::plan_rule_cases
