// The proof-number mate search (method 2) on suite problems, most of them ended by long-range
// checks that the defender can meet with interpositions: time per solve and the positions made
// (the position stack's node count) per solve.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "settings/settings.h"
#include "tsume/tsume_solve.h"
#include "tsume_bench_support.h"

namespace {

using namespace quendo;
using namespace quendo::tsume_bench;

// From the committed suite.
const bench_problem problems[] = {
    {"9/2R6/kL7/9/9/9/9/9/9 b BG 1", 9},           {"3+R5/9/5k3/9/9/9/9/9/9 b R 1", 11},
    {"b+n7/9/k8/3S5/9/9/9/9/b8 b 2RP 1", 13},      {"k8/1+r7/G1+b6/9/9/9/9/1G7/9 b RGPl 1", 15},
    {"6+r2/6lk1/5+Pn2/8+N/9/9/9/9/9 b 2NL 1", 17}, {"9/9/7kl/9/8n/9/9/9/9 b R2L 1", 19},
    {"9/6k2/8l/9/8n/9/9/9/9 b R2L 1", 21},
};

void BM_PnSolve(benchmark::State& state) {
    backend();
    const bench_problem& p = problems[state.range(0)];
    const int saved_method = tsume_method;
    tsume_method = 2;
    double nodes = 0;
    for (auto _ : state) {
        load(p.sfen);
        const std::uint32_t start = node_count;
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, 0, &seconds);
        nodes += static_cast<double>(node_count - start);
        if (r != p.length) state.SkipWithError("the solver answered another length");
    }
    tsume_method = saved_method;
    state.counters["plies"] = p.length;
    state.counters["nodes"] = benchmark::Counter(nodes, benchmark::Counter::kAvgIterations);
}
// The search runs on its own thread with a large stack: real time is what counts.
BENCHMARK(BM_PnSolve)
    ->DenseRange(0, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
