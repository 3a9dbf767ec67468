// Every reason code of the plan detector's rule orders fires: the four detectors run over the
// corpus and over a file of fixture positions (the positions the rule families' own tests use
// for codes that ordinary play rarely shows). Each plan handed to plan_add counts, whether the
// list kept it or not, so a strong rule cannot hide a weaker one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "analysis_support.h"
#include "plans/king_patterns.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/plan_registry.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/piece_values.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

std::map<int, int> fired;

void count_plan(const plan_entry& plan, plan_add_outcome outcome, const char*) {
    if (outcome != plan_add_outcome::refused) ++fired[plan.reason];
}

struct plan_coverage_node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
};

// Runs every detector for the side on the position under the node state.
void run_detectors(const std::string& sfen, int side, const plan_coverage_node& n) {
    SCOPED_TRACE(sfen);
    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{n.stage, n.ply, n.depth}));
    search_level = 3;
    best_gain = own_best_gain = opp_best_gain = 0;
    for (int quick : {0, 1}) {
        plan_detect(side, quick, 0);
        plan_detect(side, quick, 1);
        plan_detect_short(side, quick);
        plan_detect_mid(side, quick);
    }
    plan_detect_king(0, side);
}

// Fixture lines: "STAGE PLY DEPTH SIDE SFEN" (side b or w); # starts a comment.
std::string fixture_path() {
    return test::data_dir() + "engine/plan_code_positions.txt";
}

TEST(PlanCoverage, EveryCodeOfTheOrdersFires) {
    fired.clear();
    plan_add_trace = count_plan;
    for (const std::string& sfen : test::read_corpus())
        for (int side : {sente, gote})
            for (const plan_coverage_node& n : {plan_coverage_node{}, plan_coverage_node{2, 1, 3}})
                run_detectors(sfen, side, n);
    std::ifstream in(fixture_path());
    ASSERT_TRUE(in) << fixture_path();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        plan_coverage_node n;
        char side = 0;
        fields >> n.stage >> n.ply >> n.depth >> side;
        std::string sfen;
        std::getline(fields >> std::ws, sfen);
        run_detectors(sfen, side == 'b' ? sente : gote, n);
    }
    plan_add_trace = nullptr;
    cur_ply = 0;
    refresh_cur_pointers();

    std::set<int> wanted;
    for (plan_order order :
         {plan_order::full, plan_order::short_order, plan_order::mid, plan_order::king}) {
        const plan_rule_table t = plan_registry(order);
        for (int i = 0; i < t.count; ++i)
            for (int c = 0; c < t.rows[i].code_count; ++c) wanted.insert(t.rows[i].codes[c]);
    }
    std::string missing, histogram;
    for (int code : wanted)
        if (!fired.count(code)) missing += std::to_string(code) + " ";
    for (const auto& [code, count] : fired)
        histogram += std::to_string(code) + ":" + std::to_string(count) + " ";
    RecordProperty("histogram", histogram);
    EXPECT_EQ(missing, "") << "histogram " << histogram;
}

// Mate problems have no attacker's king: every detector and the king-attack patterns run for
// both sides, read the position without changing it and propose only the side's own pieces.
TEST(PlanCoverage, MateProblemsWithOneKing) {
    for (const std::string& sfen : test::read_mate_problem_positions()) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            for (int run = 0; run < 5; ++run) {
                ASSERT_TRUE(test::set_target_node(sfen));
                search_level = 3;
                const test::state_snapshot before = test::state_snapshot::take();
                switch (run) {
                    case 0:
                        plan_detect(side, 0, 0);
                        break;
                    case 1:
                        plan_detect_short(side, 0);
                        break;
                    case 2:
                        plan_detect_mid(side, 0);
                        break;
                    case 3:
                        plan_detect_king(0, side);
                        break;
                    case 4:
                        plan_list.count = 0;
                        detect_king_attack_pattern(side);
                        break;
                }
                EXPECT_TRUE(before == test::state_snapshot::take()) << "run " << run;
                for (int i = 0; i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << "run " << run;
                    EXPECT_TRUE(is_board_square(e.to & 0x7F)) << "run " << run;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quendo
