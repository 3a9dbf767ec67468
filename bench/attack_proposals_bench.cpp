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
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    return bench::quiet_corpus_nodes();
}

template <typename Call>
void run(benchmark::State& state, int depth, int stage, Call call) {
    const std::vector<std::string>& list = nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::set_sfen(list[i++ % list.size()]);
        game_stage = static_cast<std::uint8_t>(stage);
        select_piece_values(0);
        search_depth = depth;
        best_gain = own_best_gain = opp_best_gain = 0;
        search_level = 4;
        build_attack_maps();
        cur_movlist().count = 0;
        state.ResumeTiming();
        call();
    }
    state.SetItemsProcessed(state.iterations());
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
