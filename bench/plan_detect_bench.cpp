// The plan detectors over the quiet corpus nodes at the root, for the side to move: the full
// detector (own plans, and the opponent's threats in answer mode), the short and the mid
// orders. Items are detector calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/position_stack.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

template <typename Detect>
void time_detector(benchmark::State& state, Detect detect) {
    bench::time_over_nodes(
        state, bench::quiet_corpus_nodes(),
        [](const std::string& sfen) {
            // The stage is the position's own phase, read once it is set up.
            test::set_sfen(sfen);
            bench::quiet_node(sfen, game_phase(), 0);
        },
        [&] { benchmark::DoNotOptimize(detect()); });
}

void BM_PlanDetectFull(benchmark::State& state) {
    time_detector(state, [] { return plan_detect(teban, 0, 0); });
}
BENCHMARK(BM_PlanDetectFull);

void BM_PlanDetectFullQuick(benchmark::State& state) {
    time_detector(state, [] { return plan_detect(teban, 1, 0); });
}
BENCHMARK(BM_PlanDetectFullQuick);

void BM_PlanDetectThreats(benchmark::State& state) {
    time_detector(state, [] { return plan_detect(opponent_of(teban), 0, 1); });
}
BENCHMARK(BM_PlanDetectThreats);

void BM_PlanDetectShort(benchmark::State& state) {
    time_detector(state, [] { return plan_detect_short(teban, 0); });
}
BENCHMARK(BM_PlanDetectShort);

void BM_PlanDetectMid(benchmark::State& state) {
    time_detector(state, [] { return plan_detect_mid(teban, 0); });
}
BENCHMARK(BM_PlanDetectMid);

}  // namespace
