// The static evaluation over the position corpus, as the think main calls it: full window,
// nothing stored, a fresh node cache (so each call builds its capture lists and detects the
// opponent's quick plans), for the side to move, in game stages 0 and 2. Items are calls of
// evaluate.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "eval/evaluate.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    static const std::vector<std::string> list = bench::corpus_nodes([] { return true; });
    return list;
}

void run(benchmark::State& state, int stage) {
    teai = teai_even;
    score_inf = score_inf_for(teai_even);
    eval_noise_flag = 0;
    current_senkei = 0;
    const std::vector<std::string>& list = nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position");
        return;
    }
    std::size_t i = 0;
    int sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::set_sfen(list[i++ % list.size()]);
        game_stage = static_cast<std::uint8_t>(stage);
        select_piece_values(stage);
        search_depth = 0;
        search_level = 4;
        count_hands();
        node_cache_t cache;
        state.ResumeTiming();
        sum += evaluate(teban, 1, cache, -score_inf, score_inf);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateStage0(benchmark::State& state) {
    run(state, 0);
}
BENCHMARK(BM_EvaluateStage0);

void BM_EvaluateStage2(benchmark::State& state) {
    run(state, 2);
}
BENCHMARK(BM_EvaluateStage2);

}  // namespace
