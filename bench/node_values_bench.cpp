// The node values over the position corpus: capture_list_build for the side to move and its
// opponent, and estimate_move_value for every legal move of the side to move. Items are calls.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> positions =
        test::read_corpus(std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/corpus.txt");
    return positions;
}

// Sets up a corpus position as a quiet node of the side to move.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    build_attack_maps();
    plan_setup_side(teban);
}

void BM_CaptureListBuild(benchmark::State& state) {
    const std::vector<std::string>& positions = corpus();
    if (positions.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    capture_list_t list;
    for (auto _ : state) {
        state.PauseTiming();
        set_node(positions[i++ % positions.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(capture_list_build(teban, list));
        benchmark::DoNotOptimize(capture_list_build(opponent_of(teban), list));
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CaptureListBuild);

void BM_EstimateMoveValue(benchmark::State& state) {
    // Every legal move of every corpus position, with its node values filled once.
    struct call {
        int position;
        int from;
        int to;
    };
    const std::vector<std::string>& positions = corpus();
    if (positions.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::vector<call> calls;
    for (int p = 0; p < static_cast<int>(positions.size()); ++p) {
        set_node(positions[p]);
        for_each_candidate(teban, [&](int from, int to, int code) {
            if (code == move_legal) calls.push_back({p, from, to});
            return false;
        });
    }
    std::size_t i = 0;
    int current = -1;
    for (auto _ : state) {
        const call& c = calls[i++ % calls.size()];
        if (c.position != current) {
            state.PauseTiming();
            set_node(positions[c.position]);
            assess_king_danger(teban);
            capture_list_build(teban, capture_list[0]);
            capture_list_build(opponent_of(teban), capture_list[1]);
            update_exchange_flag();
            list_hanging_pieces(teban);
            current = c.position;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(estimate_move_value(c.from, c.to, teban));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstimateMoveValue);

}  // namespace
