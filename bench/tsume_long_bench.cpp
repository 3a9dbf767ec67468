// Methods 1 and 2 on the long problems of the committed suite (15 plies and more), of the
// long problems' file and an 83-ply problem: time per solve and the length each method answers (a
// proof-based method may give a line longer than the shortest; its line still has the defender's
// longest resistance). Beside the time, each run reports how the work splits between the proof and
// the line's extraction: the extraction's CPU time against the proof's, and their moves.
#include <benchmark/benchmark.h>

#include <ctime>

#include "position/position_stack.h"
#include "settings/settings.h"
#include "tsume/pn_hash.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"
#include "tsume_bench_support.h"

namespace {

using namespace quendo;
using namespace quendo::tsume_bench;

const bench_problem problems[] = {
    {"k8/1+r7/G1+b6/9/9/9/9/1G7/9 b RGPl 1", 15},
    {"3l5/4+P4/3kS4/+l3ng3/2+sG5/9/9/9/9 b RNL 1", 15},
    {"6+r2/6lk1/5+Pn2/8+N/9/9/9/9/9 b 2NL 1", 17},
    {"1+pr6/1R7/k1n6/9/9/9/9/9/9 b GLP 1", 19},
    {"9/9/7kl/9/8n/9/9/9/9 b R2L 1", 19},
    {"9/6k2/8l/9/8n/9/9/9/9 b R2L 1", 21},
    {"9/1R7/k8/1pn6/2g6/9/9/9/9 b GSL 1", 21},
    {"6k2/9/8l/9/8n/9/9/9/9 b R2L 1", 23},
    {"7pk/6n1+l/6nB1/9/9/9/9/9/7L1 b 2Lg 1", 25},
    {"7pk/6n1+l/6nB1/9/9/9/9/7L1/8+s b 2Lg 1", 27},
    {"7pk/6+n1l/6+nB1/9/9/9/9/9/7L1 b 2Lg 1", 29},
    // tests/data/tsume/long_problems.txt
    {"7pk/6+n1l/6+nB1/9/9/9/9/9/7L1 b 2Lgr 1", 31},
    {"4kr+R2/pppppppp1/9/9/9/9/8n/9/7L1 b BL 1", 33},
    {"1kr+R5/pppppppp1/9/9/9/9/9/9/7L1 b B2L 1", 33},
    {"3kr+R3/pppppppp1/9/9/9/9/9/9/7L1 b BL 1", 35},
    {"3kr+R3/pppppppp1/9/9/9/9/8n/9/7L1 b BL 1", 37},
    {"2kr+R4/pppppppp1/9/9/9/9/9/9/7L1 b BL 1", 39},
    {"2kr+R4/pppppppp1/9/9/9/9/8n/9/7L1 b BL 1", 41},
    {"1kr+R5/pppppppp1/9/9/9/9/9/9/7L1 b BL 1", 43},
    {"1kr+R5/pppppppp1/9/9/9/9/8n/9/7L1 b BL 1", 45},
    {"kr+R6/pppppppp1/9/9/9/9/9/9/7L1 b BL 1", 47},
    {"kr+R6/pppppppp1/9/9/9/9/8n/9/7L1 b BL 1", 49},
    // The 49-ply chase with a silver and a pawn more in hand: a mate the interposition tests
    // prove without its line lies on its solution, which the search proves again.
    {"kr+R6/pppppppp1/9/9/9/9/8n/9/7L1 b BSLP 1", 35},
    // A long public problem whose solve fills the method's table (tsume_long_requested_entries)
    // many times over: what the search keeps when the table is full decides its time.
    {"2g5s/1+P3+r1Sk/N1L4P1/1PN2PBSg/3+p3+pB/8p/1+lL3g+P1/6N1+R/1G4N2 b sl10p 1", 83},
};

// Arguments: the problem's index and the method (1 or 2).
void BM_LongMethodSolve(benchmark::State& state) {
    backend();
    const bench_problem& p = problems[state.range(0)];
    const int saved_method = tsume_method;
    tsume_method = static_cast<int>(state.range(1));
    int found = 0;
    const std::uint64_t collections_before = pn_hash_collections;
    std::int64_t solve_cpu_ns = 0, extraction_cpu_ns = 0;
    std::uint64_t moves = 0, extraction_moves = 0;
    for (auto _ : state) {
        load(p.sfen);
        int seconds = 0;
        const std::int64_t extraction_before = tsume_extraction_cpu_ns;
        const std::uint32_t extraction_moves_before = tsume_extraction_nodes;
        const std::uint32_t moves_before = node_count;
        const std::clock_t start = std::clock();
        found = tsume_solve(sente, 1599, 0, &seconds);
        solve_cpu_ns +=
            static_cast<std::int64_t>(std::clock() - start) * (1'000'000'000 / CLOCKS_PER_SEC);
        extraction_cpu_ns += tsume_extraction_cpu_ns - extraction_before;
        extraction_moves += tsume_extraction_nodes - extraction_moves_before;
        moves += node_count - moves_before;
        if (found < p.length) state.SkipWithError("no mate, or one shorter than the shortest");
    }
    tsume_method = saved_method;
    state.counters["plies"] = p.length;
    state.counters["found"] = found;
    // The extraction's CPU time over the proof's (the rest of the solve): at most 1 is the
    // target. Moves are the steadier measure on a loaded machine.
    const double proof_cpu_ns = static_cast<double>(solve_cpu_ns - extraction_cpu_ns);
    state.counters["extract/proof"] =
        proof_cpu_ns > 0 ? static_cast<double>(extraction_cpu_ns) / proof_cpu_ns : 0.0;
    state.counters["proof_moves"] = benchmark::Counter(
        static_cast<double>(moves - extraction_moves), benchmark::Counter::kAvgIterations);
    state.counters["extract_moves"] = benchmark::Counter(static_cast<double>(extraction_moves),
                                                         benchmark::Counter::kAvgIterations);
    if (state.range(1) == 2) {
        // How often the proof-number table ran full and collected its garbage.
        state.counters["collections"] = benchmark::Counter(
            double(pn_hash_collections - collections_before), benchmark::Counter::kAvgIterations);
    }
}
// The search runs on its own thread with a large stack: the process's CPU time is what
// counts on a shared machine, real time otherwise.
BENCHMARK(BM_LongMethodSolve)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(problems)) - 1, 1),
                   {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
