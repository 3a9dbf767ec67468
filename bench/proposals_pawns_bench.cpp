// The pawn attack proposers alone over the quiet corpus nodes, at the root where their shape
// tests all run. Items are calls (all twelve proposers once).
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

void BM_PawnProposals(benchmark::State& state) {
    bench::time_over_nodes(
        state, bench::quiet_corpus_nodes(),
        [](const std::string& sfen) { bench::quiet_node(sfen, 1, 0); },
        [] {
            fill_proposal_context(teban);
            prop_pawn_at_bishop_file();
            prop_pawn_push_open_file();
            prop_pawn_push_at_piece();
            prop_pawn_drop_at_pawn();
            prop_pawn_drop_before_slider();
            prop_back_advanced_pawn();
            prop_pawn_drop_mid_ranks();
            prop_fifth_rank_push();
            prop_attack_silver_guarded_pawn();
            prop_pawn_face_off();
            prop_rook_pawn_push();
            prop_fifth_rank_pawn_support();
        });
}
BENCHMARK(BM_PawnProposals);

}  // namespace
