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
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

template <typename Call>
void run(benchmark::State& state, Call call) {
    bench::time_over_nodes(
        state, bench::quiet_corpus_nodes(),
        [](const std::string& sfen) {
            bench::quiet_node(sfen, 1, 0);
            fill_proposal_context(teban);
        },
        call);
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
