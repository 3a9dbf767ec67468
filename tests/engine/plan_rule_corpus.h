// Shared by the plan-rule tests that run their rules over the corpus: each rule for both sides
// on every corpus position and on the board turned half round, which must give the same plans
// (sorted, since a rule may order its blocks per colour); no rule may change the position, and
// every plan's from holds a piece of the side (a board square or a hand slot it holds) and its
// to is a board square. Returns the reason codes that fired.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plans/plan_list.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo::test::plan_rule_cases {

struct named_rule {
    const char* name;
    rule_fn rule;
};

// Runs the rule for the side on the node already set; the plans sorted, each followed by ";".
inline std::string checked_run(const named_rule& r, int side, bool turned, std::set<int>& reasons) {
    plan_setup_side(side);
    const state_snapshot before = state_snapshot::take();
    r.rule();
    EXPECT_TRUE(before == state_snapshot::take()) << r.name << " changed the position";
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        reasons.insert(e.reason);
    }
    std::vector<std::string> parts;
    std::stringstream in(plans_text(turned));
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part.substr(part.find_first_not_of(' ')));
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += part + ";";
    return text;
}

// Every rule, both sides, game stages 0 and 2, each position and its mirror.
inline std::set<int> check_corpus(const std::vector<named_rule>& rules,
                                  const std::vector<std::string>& positions) {
    std::set<int> reasons;
    for (const std::string& sfen : positions) {
        SCOPED_TRACE(sfen);
        const std::string other = mirror_sfen(sfen);
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const named_rule& r : rules) {
                    EXPECT_TRUE(set_target_node(sfen, node_setup{stage, 0, 0}));
                    const std::string direct = checked_run(r, side, false, reasons);
                    EXPECT_TRUE(set_target_node(other, node_setup{stage, 0, 0}));
                    const std::string mirrored = checked_run(r, opponent_of(side), true, reasons);
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                }
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    return reasons;
}

}  // namespace quendo::test::plan_rule_cases
