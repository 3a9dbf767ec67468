// Shared by the plan-rule tests that run one rule alone on small boards: the plans of
// plan_list as "reason score from to extra_square extra_value" (a drop written as the kind's
// letter and "*", a promotion as "+"), and each case run for sente and again for gote on the
// board turned half round, which must read back the same. Every run also checks that the rule
// left the position as it was and proposed only moves of the side's own pieces.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/scoped_globals.h"
#include "target_fixture.h"

namespace quendo::test::plan_rule_cases {

using rule_fn = void (*)();

// The node state a case runs under: game stage, the ply the position is copied to (and
// examined at), search depth, search level (-1 leaves search_level as it is), the capture
// swings found so far (best_gain, own_best_gain), exchange_rich, and the piece value set.
struct node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int level = -1;
    int gain = 0;
    int own_gain = 0;
    int melee = 0;
    int values = 0;
};

// Which of a plan's extras hold squares, turned with the board on a gote run. Rules whose
// extras are values (a piece's worth, a count) name the codes that carry squares.
struct square_extras {
    bool square = true;
    bool value = true;
};
using extras_fn = square_extras (*)(int reason);

struct case_options {
    // nullptr: both extras of every code are squares (or 0).
    extras_fn extras = nullptr;
    // Rules that walk files or piece-list slots from their own side give gote the same plans
    // in another order: the gote run is then compared as a set.
    bool gote_any_order = false;
    // Plans put in the list before the rule runs (empty entries), left out of the reading:
    // the rule must append after them.
    int pre_filled = 0;
};

// A gote run's squares read back as the sente run's (the board turned half round).
inline int view_square(int s, bool turned) {
    return turned && is_board_square(s) ? 110 - s : s;
}

// The plans of plan_list in list order, from entry `first` on.
inline std::string plans_text(bool turned, extras_fn extras = nullptr, int first = 0) {
    auto sq = [turned](int s) { return std::to_string(view_square(s, turned)); };
    std::string out;
    for (int i = first; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        const square_extras x = extras ? extras(e.reason) : square_extras{};
        if (i > first) out += ", ";
        static const char letters[] = ".PLNSGBRK";
        const std::string from =
            is_hand_slot(e.from)
                ? std::string(1, letters[unpromoted_kind(cur_board[e.from]) & 7]) + "*"
                : sq(e.from);
        out += std::to_string(e.reason) + " " + std::to_string(e.score) + " " + from + " " +
               sq(e.to & 0x7F) + ((e.to & 0x80) ? "+" : "") + " " +
               (x.square ? sq(e.extra_square) : std::to_string(e.extra_square)) + " " +
               (x.value ? sq(e.extra_value) : std::to_string(e.extra_value));
    }
    return out;
}

// Sets the position as a node of the given state (the capture swings included).
inline void set_rule_node(const std::string& sfen, const node& n) {
    EXPECT_TRUE(set_target_node(sfen, node_setup{n.stage, n.ply, n.depth}));
    if (n.level >= 0) search_level = n.level;
    best_gain = n.gain;
    own_best_gain = n.own_gain;
    opp_best_gain = 0;
    exchange_rich = n.melee;
    if (n.values) select_piece_values(n.values);
}

inline std::string run_rule(rule_fn rule, const std::string& sfen, int side, node n = {},
                            const case_options& options = {}) {
    ScopedGlobals keep(search_level);
    set_rule_node(sfen, n);
    plan_setup_side(side);
    for (int i = 0; i < options.pre_filled; ++i) plan_list.entry[plan_list.count++] = {};
    const state_snapshot before = state_snapshot::take();
    rule();
    // Whatever the case expects, the rule reads the position without changing it and moves only
    // the side's own pieces onto board squares.
    EXPECT_TRUE(before == state_snapshot::take()) << "the rule changed the position";
    for (int i = options.pre_filled; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << "from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << "to " << int(e.to);
    }
    return plans_text(side == gote, options.extras, options.pre_filled);
}

// A plans text with its plans sorted, for readings whose order is not fixed.
inline std::string sorted_plans(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t comma = text.find(", ", at);
        parts.push_back(text.substr(at, comma == std::string::npos ? comma : comma - at));
        at = comma == std::string::npos ? text.size() : comma + 2;
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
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
    std::string expected;
    node n = {};
};

// Each case for sente, then for gote on the board turned half round.
inline void check_cases(rule_fn rule, const std::vector<rule_case>& cases,
                        const case_options& options = {}) {
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_rule(rule, c.sfen, sente, c.n, options), c.expected) << c.sfen;
        const std::string other = mirror_sfen(c.sfen);
        const std::string turned = run_rule(rule, other, gote, c.n, options);
        if (options.gote_any_order) {
            EXPECT_EQ(sorted_plans(turned), sorted_plans(c.expected)) << other;
        } else {
            EXPECT_EQ(turned, c.expected) << other;
        }
    }
}

// A test class for rule tables run inside the search: piece values of set 0, search level 3,
// and the node state the cases set put back to a root node in the opening afterwards.
class rule_test : public ::testing::Test {
  protected:
    void SetUp() override {
        select_piece_values(0);
        search_level = 3;
    }
    void TearDown() override {
        game_stage = 0;
        search_depth = 0;
        best_gain = own_best_gain = opp_best_gain = 0;
        exchange_rich = 0;
        cur_ply = 0;
        refresh_cur_pointers();
    }
};

// A rule_test whose check(cases, rule) runs a table through check_cases with fixed options.
inline constexpr case_options default_case_options{};
template <const case_options& Options = default_case_options>
class rule_table_test : public rule_test {
  protected:
    static void check(const std::vector<rule_case>& cases, rule_fn rule) {
        check_cases(rule, cases, Options);
    }
};

}  // namespace quendo::test::plan_rule_cases
