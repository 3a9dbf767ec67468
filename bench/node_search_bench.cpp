// The node search from the root list of quiet corpus positions at levels 2, 4 and 5 to 7
// (deterministic, tables cleared for each search). Items are nodes (make_move calls).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/setup.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/run_time.h"

namespace {

using namespace quendo;

void prepare_root(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    teai = teai_even;
    reset_castle_template();
    reset_castle_plans();
    for (int s : {teban, opponent_of(teban)}) {
        current_senkei = static_cast<std::uint8_t>(game_stage <= 2 ? classify_senkei(s) : 0);
        choose_castle_plan(s);
    }
    for (search_line_entry& e : game_line_before_root) e = {};
    threat_length = root_threat_mode = no_pass_move = tseme_active = 0;
    think_time_limit = 0;
}

void BM_NodeSearch(benchmark::State& state) {
    // The search polls for stops, which lets the platform dispatch.
    static platform::RecordingBackend backend;
    platform::set_backend(&backend);
    // The mate searches inside the nodes are bounded by time: one millisecond per clock
    // reading, as the driver and the tests run them.
    backend.set_auto_advance_ms(1);
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position");
        return;
    }
    node_search_options options;
    options.level = static_cast<int>(state.range(0));
    options.clear_tables = false;  // cleared above, outside the timing
    std::size_t i = 0;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare_root(list[(i++ * 7) % list.size()]);
        node_search_tables(true);
        state.ResumeTiming();
        try {
            nodes += run_node_search(teban, options).nodes;
        } catch (const search_stop&) {
            state.SkipWithError("stopped");
            break;
        }
    }
    cur_ply = 0;
    refresh_cur_pointers();
    state.SetItemsProcessed(static_cast<std::int64_t>(nodes));
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_NodeSearch)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
// The strong levels at a fixed number of searches: each run covers the same positions, so two
// builds compare node for node (the node counts must match; only the time may differ).
BENCHMARK(BM_NodeSearch)->Arg(5)->Arg(6)->Arg(7)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
