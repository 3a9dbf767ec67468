// The knight proposers over the quiet corpus nodes at the root, all six in the hub's order.
// Items are calls (one position, every knight proposer once).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/attack_proposals.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

void BM_KnightProposals(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::set_sfen(list[i++ % list.size()]);
        game_stage = 1;
        select_piece_values(0);
        search_depth = 0;
        best_gain = own_best_gain = opp_best_gain = 0;
        search_level = 4;
        build_attack_maps();
        cur_movlist().count = 0;
        state.ResumeTiming();
        fill_proposal_context(teban);
        prop_harass_knight();
        prop_pawn_lure_knight_fork();
        prop_knight_jump_third_rank();
        prop_knight_approach_fork();
        prop_knight_drop_fork();
        prop_fork_bishop_rook();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnightProposals);

}  // namespace
