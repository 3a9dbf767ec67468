// The material generators and the pressure on pawns and lines over the position corpus: per
// call for the side to move (not in check) at a quiet root node, with the node's capture lists
// and hanging targets filled as the node move selection fills them. Items are calls.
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
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

// The node as the offence hub leaves it for its generators.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    search_level = 4;
    build_attack_maps();
    const int side = teban;
    assess_king_danger(side);
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    list_hanging_pieces(side);
    threat_max = 0;
    fill_offence_context(side, game_phase());
}

template <typename Call>
void run(benchmark::State& state, Call call) {
    bench::time_over_nodes(state, bench::quiet_corpus_nodes(), set_node, call);
}

void BM_CapturesByValue(benchmark::State& state) {
    run(state, [] { gen_captures_by_value(teban); });
}
BENCHMARK(BM_CapturesByValue);

void BM_EvenExchanges(benchmark::State& state) {
    run(state, [] { gen_even_exchanges(teban); });
}
BENCHMARK(BM_EvenExchanges);

void BM_CaptureKingGuards(benchmark::State& state) {
    run(state, [] { gen_capture_king_guards(teban); });
}
BENCHMARK(BM_CaptureKingGuards);

void BM_CapturePinned(benchmark::State& state) {
    run(state, [] { gen_capture_pinned(); });
}
BENCHMARK(BM_CapturePinned);

void BM_TrapMajorPieces(benchmark::State& state) {
    run(state, [] { gen_trap_major_pieces(teban); });
}
BENCHMARK(BM_TrapMajorPieces);

void BM_TacticalMoves(benchmark::State& state) {
    run(state, [] { gen_tactical_moves(teban); });
}
BENCHMARK(BM_TacticalMoves);

void BM_SupportAttackers(benchmark::State& state) {
    run(state, [] { gen_support_attackers(); });
}
BENCHMARK(BM_SupportAttackers);

void BM_CutDefenceLines(benchmark::State& state) {
    run(state, [] { gen_cut_defence_lines(); });
}
BENCHMARK(BM_CutDefenceLines);

void BM_PawnAndLinePressure(benchmark::State& state) {
    run(state, [] { gen_pawn_and_line_pressure(teban); });
}
BENCHMARK(BM_PawnAndLinePressure);

}  // namespace
