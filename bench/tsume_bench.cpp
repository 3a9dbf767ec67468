// The mate solver on a fixed set of problems: time per solve and nodes per second (made
// moves, the position stack's node count), one benchmark per problem and one for the set.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tsume/tsume_solve.h"
#include "tsume_bench_support.h"

namespace {

using namespace quendo;
using namespace quendo::tsume_bench;

// From the committed suite: short, middle and long ones.
const bench_problem problems[] = {
    {"8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1", 3},        {"9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1", 7},
    {"9/2R6/kL7/9/9/9/9/9/9 b BG 1", 9},           {"b+n7/9/k8/3S5/9/9/9/9/b8 b 2RP 1", 13},
    {"6+r2/6lk1/5+Pn2/8+N/9/9/9/9/9 b 2NL 1", 17}, {"9/6k2/8l/9/8n/9/9/9/9 b R2L 1", 21},
};

void solve_one(const bench_problem& p, benchmark::State& state) {
    load(p.sfen);
    int seconds = 0;
    const int r = tsume_solve(sente, 1599, 0, &seconds);
    if (r != p.length) state.SkipWithError("the solver answered another length");
}

void BM_SolveProblem(benchmark::State& state) {
    backend();
    const bench_problem& p = problems[state.range(0)];
    const std::uint32_t start = node_count;
    for (auto _ : state) solve_one(p, state);
    state.counters["plies"] = p.length;
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(node_count - start), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveProblem)
    ->DenseRange(0, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SolveSet(benchmark::State& state) {
    backend();
    const std::uint32_t start = node_count;
    for (auto _ : state)
        for (const bench_problem& p : problems) solve_one(p, state);
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(node_count - start), benchmark::Counter::kIsRate);
}
// The search runs on its own thread with a large stack: real time is what counts.
BENCHMARK(BM_SolveSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
