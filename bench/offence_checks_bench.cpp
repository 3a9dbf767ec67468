// The check candidates over the position corpus: per call for the side to move (not in check),
// at the root with no minimum and deeper with the hub's usual minimum; and the depth-one step
// in a late stage. Items are calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    return bench::quiet_corpus_nodes();
}

template <typename Call>
void run(benchmark::State& state, int depth, int stage, Call call) {
    bench::time_over_nodes(
        state, nodes(),
        [=](const std::string& sfen) {
            bench::quiet_node(sfen, stage, depth);
            king_danger_state.enemy_pressure = 0;
        },
        call);
}

void BM_CheckCandidatesRoot(benchmark::State& state) {
    run(state, 0, 1, [] { gen_check_candidates(teban, 0); });
}
BENCHMARK(BM_CheckCandidatesRoot);

void BM_CheckCandidatesDeep(benchmark::State& state) {
    run(state, 5, 1, [] { gen_check_candidates(teban, 45); });
}
BENCHMARK(BM_CheckCandidatesDeep);

void BM_ChecksDepthOne(benchmark::State& state) {
    run(state, 1, 2, [] { gen_checks_depth_one(teban); });
}
BENCHMARK(BM_ChecksDepthOne);

}  // namespace
