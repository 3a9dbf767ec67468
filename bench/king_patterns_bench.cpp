// The king-attack patterns over the quiet corpus nodes at the root: asked for the opponent of
// the side to move (as the node move selection asks at every node) and for the side itself.
// Items are detector calls.
#include <string>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "plans/king_patterns.h"
#include "position/position_stack.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

template <typename Detect>
void time_patterns(benchmark::State& state, Detect detect) {
    bench::time_over_nodes(
        state, bench::quiet_corpus_nodes(),
        [](const std::string& sfen) {
            test::set_sfen(sfen);
            bench::quiet_node(sfen, game_phase(), 0);
        },
        [&] { benchmark::DoNotOptimize(detect()); });
}

void BM_KingPatternsOpponent(benchmark::State& state) {
    time_patterns(state, [] { return detect_king_attack_pattern(opponent_of(teban)); });
}
BENCHMARK(BM_KingPatternsOpponent);

void BM_KingPatternsSideToMove(benchmark::State& state) {
    time_patterns(state, [] { return detect_king_attack_pattern(teban); });
}
BENCHMARK(BM_KingPatternsSideToMove);

}  // namespace
