// The gold, silver and promotion proposers over the quiet corpus nodes, each group called alone
// at the root for the side to move (their hub gates skipped). Items are calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/attack_proposals.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

template <typename Call>
void run(benchmark::State& state, Call call) {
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
        count_hands();
        build_attack_maps();
        cur_movlist().count = 0;
        fill_proposal_context(teban);
        state.ResumeTiming();
        call();
    }
    state.SetItemsProcessed(state.iterations());
}

// The proposers that read the attack-square generator or the move estimate.
void BM_GoldProposalsGenerated(benchmark::State& state) {
    run(state, [] {
        prop_attack_golds_back_rank_king();
        prop_bishop_behind_guard();
        prop_attack_enemy_gold();
    });
}
BENCHMARK(BM_GoldProposalsGenerated);

// The shape tests.
void BM_GoldProposalsShapes(benchmark::State& state) {
    run(state, [] {
        prop_promote_near_king();
        prop_gold_drop_at_silver();
        prop_rook_behind_tokin();
        prop_gold_step_to_king_file();
        prop_opening_silver_advance();
    });
}
BENCHMARK(BM_GoldProposalsShapes);

}  // namespace
