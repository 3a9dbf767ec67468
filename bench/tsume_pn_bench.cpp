// The proof-number mate search (method 2) on suite problems, most of them ended by long-range
// checks that the defender can meet with interpositions: time per solve and the positions made
// (the position stack's node count) per solve; and the table's garbage collection alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "settings/settings.h"
#include "tsume/pn_hash.h"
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
// The search runs on its own thread with a large stack: the process's CPU time is what
// counts on a shared machine, real time otherwise.
BENCHMARK(BM_PnSolve)
    ->DenseRange(0, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same solves with the smallest table the memory setting allows (0x10000 entries): the
// longer problems fill it, so the time includes the garbage collections a full table runs.
void BM_PnSolveSmallTable(benchmark::State& state) {
    const int saved_memory = long_mate_memory;
    long_mate_memory = 0x10000;
    BM_PnSolve(state);
    long_mate_memory = saved_memory;
}
BENCHMARK(BM_PnSolveSmallTable)
    ->DenseRange(3, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The default table (0x40000 entries) filled directly: 14 % free, `collectable` percent of pn
// 2..1025 spread over that range, the rest proofs, disproofs and pn 1, which a collection
// keeps. Below 16 % collectable a collection cannot reach its 30 % free.
class full_pn_table {
  public:
    explicit full_pn_table(int collectable) : saved_(pn_hash_requested_entries) {
        pn_hash_requested_entries = 0x40000;
        ok_ = pn_hash_alloc() == 0;
        if (!ok_) return;
        image_.resize(pn_hash_count);
        for (pn_hash_entry& e : image_) {
            e = {next(), 0, 0, 0, 1, 0, 0};
            const std::uint32_t roll = (next() >> 8) % 100;
            if (roll < 14) {
                e.pn = pn_empty;
                ++free_;
            } else if (roll < 14 + static_cast<std::uint32_t>(collectable)) {
                e.pn = static_cast<std::int16_t>(2 + (next() >> 8) % 1024);
            } else {
                const std::int16_t kept[] = {0, 1, pn_disproven};
                e.pn = kept[(next() >> 8) % 3];
            }
        }
    }
    ~full_pn_table() {
        pn_hash_clear();
        pn_hash_free();
        pn_hash_requested_entries = saved_;
    }
    bool ok() const { return ok_; }
    // The table as filled, read in full by its next collection.
    void refill() {
        pn_hash_clear();
        std::copy(image_.begin(), image_.end(), pn_hash);
        pn_hash_free_entries = free_;
    }
    std::uint32_t next() { return seed_ = seed_ * 1103515245u + 12345u; }

  private:
    std::uint32_t saved_;
    bool ok_ = false;
    std::vector<pn_hash_entry> image_;
    std::uint32_t free_ = 0;
    std::uint32_t seed_ = 12345;
};

// One garbage collection of that table. Argument: the collectable percentage.
void BM_PnHashCollect(benchmark::State& state) {
    full_pn_table table(static_cast<int>(state.range(0)));
    if (!table.ok()) {
        state.SkipWithError("no table");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        table.refill();
        state.ResumeTiming();
        pn_hash_collect();
    }
}
BENCHMARK(BM_PnHashCollect)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

// Stores of new entries into that table with nothing collectable: no collection reaches 30 %
// free, and each frees only the entry the store before it wrote, so every store into a free
// slot collects again, as a search does once its table has filled with settled positions.
// Argument: the stores per iteration.
void BM_PnHashStoresIntoAFullTable(benchmark::State& state) {
    full_pn_table table(0);
    if (!table.ok()) {
        state.SkipWithError("no table");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        table.refill();
        state.ResumeTiming();
        for (int s = 0; s < state.range(0); ++s) {
            const table_key k{table.next(), table.next()};
            pn_hash_store_at(k, sente, 0, static_cast<int>(2 + (table.next() >> 8) % 30), 1, 0, 0,
                             0);
        }
    }
}
BENCHMARK(BM_PnHashStoresIntoAFullTable)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
