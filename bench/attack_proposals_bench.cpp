// The attack proposals over the position corpus: per call of the hub for the side to move (not
// in check), at the root where nearly every proposer runs and deeper where the gates cut most
// of them; and the proposers against major pieces alone. Items are calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/attack_proposals.h"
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
        state, nodes(), [=](const std::string& sfen) { bench::quiet_node(sfen, stage, depth); },
        call);
}

void BM_AttackProposalsRoot(benchmark::State& state) {
    run(state, 0, 1, [] { gen_attack_proposals(teban); });
}
BENCHMARK(BM_AttackProposalsRoot);

void BM_AttackProposalsDeep(benchmark::State& state) {
    run(state, 4, 1, [] { gen_attack_proposals(teban); });
}
BENCHMARK(BM_AttackProposalsDeep);

void BM_MajorPieceProposals(benchmark::State& state) {
    run(state, 0, 1, [] {
        fill_proposal_context(teban);
        prop_trap_major();
        prop_trap_rook();
        prop_skewer_line();
        prop_cut_rook_escape();
        prop_promoted_major_entry();
        prop_rook_retreat_on_file();
        prop_rook_at_lance();
        prop_rook_at_advanced_pawn();
        prop_bishop_behind_pawn_line();
    });
}
BENCHMARK(BM_MajorPieceProposals);

}  // namespace
