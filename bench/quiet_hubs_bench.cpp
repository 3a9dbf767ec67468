// The two quiet-move hubs over the position corpus: the positional hub (with the castle plans
// a think would choose) and the king guard at depth 0. Items are calls of the hub.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/king_guard.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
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

// A quiet root node of the side to move with both sides' castle plans chosen.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    search_depth = 0;
    best_gain = 0;
    build_attack_maps();
    reset_castle_template();
    reset_castle_plans();
    for (int side : {teban, opponent_of(teban)}) {
        current_senkei = static_cast<std::uint8_t>(game_stage <= 2 ? classify_senkei(side) : 0);
        choose_castle_plan(side);
    }
    build_attack_maps();
}

template <typename Call>
void run(benchmark::State& state, Call call) {
    bench::time_over_nodes(state, nodes(), set_node, [&call] { benchmark::DoNotOptimize(call()); });
}

void BM_Positional(benchmark::State& state) {
    run(state, [] { return gen_positional(teban); });
}
BENCHMARK(BM_Positional);

void BM_KingGuard(benchmark::State& state) {
    run(state, [] { return gen_king_guard(teban); });
}
BENCHMARK(BM_KingGuard);

}  // namespace
