// The knight proposers over the quiet corpus nodes at the root, all six in the hub's order.
// Items are calls (one position, every knight proposer once).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/attack_proposals.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

void BM_KnightProposals(benchmark::State& state) {
    bench::time_over_nodes(
        state, bench::quiet_corpus_nodes(),
        [](const std::string& sfen) { bench::quiet_node(sfen, 1, 0); },
        [] {
            fill_proposal_context(teban);
            prop_harass_knight();
            prop_pawn_lure_knight_fork();
            prop_knight_jump_third_rank();
            prop_knight_approach_fork();
            prop_knight_drop_fork();
            prop_fork_bishop_rook();
        });
}
BENCHMARK(BM_KnightProposals);

}  // namespace
