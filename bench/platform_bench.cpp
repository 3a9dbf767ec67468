/*
 * Times the conversion of a hundred copies of one CP932 line in a single call, and reports
 * throughput in input bytes.
 */
#include <benchmark/benchmark.h>

#include "platform/codec.h"

static void BM_FromCp932(benchmark::State& state) {
    std::string line =
        "\x82\x51\x8e\x4f\x95\xe0\x81\x69\x82\x51\x82\x51\x81\x6a   ( 0:01/00:00:01)\n";
    std::string text;
    for (int i = 0; i < 100; ++i) text += line;
    for (auto _ : state) benchmark::DoNotOptimize(quendo::codec::from_cp932(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FromCp932);
