// The controlled-square moves over the position corpus: per call of
// gen_controlled_square_moves for the side to move at a quiet root node (positions whose side
// is not in check), in both modes. Items are calls.
#include <cstdint>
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
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    return bench::quiet_corpus_nodes();
}

void BM_ControlledSquares(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    bench::time_over_nodes(state, nodes(), bench::offence_node,
                           [mode] { gen_controlled_square_moves(mode, teban); });
}
BENCHMARK(BM_ControlledSquares)->Arg(0)->Arg(1);

}  // namespace
