// The threat-answer building blocks over the quiet corpus nodes: for every piece of the side
// to move that the enemy attacks, the block answers it as a threat answer would (move it,
// interpose, cover it). Items are block calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    build_attack_maps();
    fill_answer_context(teban);
}

// The side's pieces that the enemy attacks.
std::vector<int> threatened_squares() {
    std::vector<int> out;
    for (int s = 11; s <= 99; ++s)
        if (target::side_piece_at(s, teban) && target::count(s, opponent_of(teban)))
            out.push_back(s);
    return out;
}

template <typename Call>
void run(benchmark::State& state, Call call) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set_node(list[i++ % list.size()]);
        const std::vector<int> squares = threatened_squares();
        state.ResumeTiming();
        for (int s : squares) {
            cur_movlist().count = 0;
            call(s);
        }
        calls += static_cast<std::int64_t>(squares.size());
    }
    state.SetItemsProcessed(calls);
}

void BM_MoveThreatenedPiece(benchmark::State& state) {
    run(state, [](int s) { move_threatened_piece(s, 20, 3); });
}
BENCHMARK(BM_MoveThreatenedPiece);

void BM_InterposeSliderLines(benchmark::State& state) {
    run(state, [](int s) { interpose_slider_lines(s, 20, 3); });
}
BENCHMARK(BM_InterposeSliderLines);

void BM_CoverSquareWeighted(benchmark::State& state) {
    run(state, [](int s) { cover_square_weighted(s, teban, 20, 4, true); });
}
BENCHMARK(BM_CoverSquareWeighted);

void BM_CoverWithCaptureValue(benchmark::State& state) {
    run(state, [](int s) { cover_with_capture_value(s, teban, 10, 0, 4, 0, 0); });
}
BENCHMARK(BM_CoverWithCaptureValue);

}  // namespace
