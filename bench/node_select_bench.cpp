// The node move selection over the quiet corpus positions at plies 0, 1 and 3 (the position
// copied up the stack, level 3, depth = ply). Items are selections.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "search/node_select.h"
#include "search/run_time.h"

namespace {

using namespace quendo;

void set_select_node(const std::string& sfen, int ply) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    for (int p = 0; p <= ply; ++p) {
        search_line[p] = {};
        killer_moves[p] = {};
    }
    search_level = 3;
    search_width = 3;
    search_depth = ply;
    threat_length = root_threat_mode = no_pass_move = tseme_active = 0;
    count_hands();
}

void BM_SelectNodeMoves(benchmark::State& state) {
    // The selection polls for stops, which lets the platform dispatch.
    static platform::RecordingBackend backend;
    platform::set_backend(&backend);
    const int ply = static_cast<int>(state.range(0));
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string& sfen = list[i++ % list.size()];
        set_select_node(sfen, ply);
        // The side to move at the ply: the parity of the copy does not change the position.
        const int side = teban;
        state.ResumeTiming();
        node_cache_t cache;
        try {
            benchmark::DoNotOptimize(select_node_moves(node_type_normal, side, cache));
        } catch (const search_stop&) {
            state.SkipWithError("stopped");
            break;
        }
    }
    cur_ply = 0;
    refresh_cur_pointers();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectNodeMoves)->Arg(0)->Arg(1)->Arg(3);

}  // namespace
