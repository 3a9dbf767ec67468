// The offence drops over the position corpus: per call of gen_offence_drops for the side to
// move at a quiet root node (positions whose side holds something in hand and is not in
// check). Items are calls.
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

const std::vector<std::string>& nodes() {
    static const std::vector<std::string> list = bench::corpus_nodes(
        [] { return !is_in_check(teban) && hand_total(side_index(teban)) != 0; });
    return list;
}

void BM_OffenceDrops(benchmark::State& state) {
    bench::time_over_nodes(state, nodes(), bench::offence_node, [] { gen_offence_drops(teban); });
}
BENCHMARK(BM_OffenceDrops);

}  // namespace
