// The line generators over the position corpus: per call of gen_slider_line_attacks and of
// gen_tactical_drops for the side to move at a quiet root node (positions whose side is not in
// check; the tactical drops only where it holds something in hand). Items are calls.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

std::vector<std::string> nodes(bool with_hand) {
    return bench::corpus_nodes([with_hand] {
        count_hands();
        return !is_in_check(teban) && (!with_hand || hand_total(side_index(teban)) != 0);
    });
}

template <int (*Gen)(int)>
void run(benchmark::State& state, const std::vector<std::string>& list) {
    bench::time_over_nodes(state, list, bench::offence_node,
                           [] { benchmark::DoNotOptimize(Gen(teban)); });
}

int slider_lines(int side) {
    gen_slider_line_attacks(side);
    return cur_movlist().count;
}

void BM_SliderLineAttacks(benchmark::State& state) {
    static const std::vector<std::string> list = nodes(false);
    run<slider_lines>(state, list);
}
BENCHMARK(BM_SliderLineAttacks);

void BM_TacticalDrops(benchmark::State& state) {
    static const std::vector<std::string> list = nodes(true);
    run<gen_tactical_drops>(state, list);
}
BENCHMARK(BM_TacticalDrops);

}  // namespace
