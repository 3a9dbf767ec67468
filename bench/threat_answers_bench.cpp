// The threat answers over the quiet corpus nodes at the root: answer_threats for the side to
// move against the opponent's plans, as the opponent's detector in answer mode leaves them,
// and against made-up plan lists that run through every answered reason code. The plan lists
// are built once per node before timing; items are calls.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "engine/made_up_plans.h"

#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

struct answer_node {
    std::string sfen;
    plan_list_t plans;
};

void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    bench::quiet_node(sfen, game_phase(), 0);
    capture_list[0].count = capture_list[1].count = 0;
}

// The quiet nodes with the plans `make` leaves in plan_list; nodes without plans are left out.
template <typename Make>
std::vector<answer_node> answer_nodes(Make make) {
    std::vector<answer_node> out;
    for (const std::string& sfen : bench::quiet_corpus_nodes()) {
        set_node(sfen);
        make();
        if (plan_list.count) out.push_back({sfen, plan_list});
    }
    return out;
}

// The threshold the search passes at a node without captures: a quarter of the best plan.
void time_answers(benchmark::State& state, const std::vector<answer_node>& nodes) {
    if (nodes.empty()) {
        state.SkipWithError("no corpus node with plans");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const answer_node& node = nodes[i++ % nodes.size()];
        set_node(node.sfen);
        plan_list = node.plans;
        cur_movlist().count = 0;
        state.ResumeTiming();
        answer_threats(teban, plan_list.entry[0].score / 4);
        benchmark::DoNotOptimize(cur_movlist().count);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ThreatAnswersDetectedPlans(benchmark::State& state) {
    static const std::vector<answer_node> nodes =
        answer_nodes([] { plan_detect(opponent_of(teban), 0, 1); });
    time_answers(state, nodes);
}
BENCHMARK(BM_ThreatAnswersDetectedPlans);

void BM_ThreatAnswersEveryCode(benchmark::State& state) {
    static const std::vector<answer_node> nodes = [] {
        test::play_rng rng(1215u);
        std::size_t next_code = 0;
        return answer_nodes([&] { test::make_up_plans(teban, rng, next_code); });
    }();
    time_answers(state, nodes);
}
BENCHMARK(BM_ThreatAnswersEveryCode);

}  // namespace
