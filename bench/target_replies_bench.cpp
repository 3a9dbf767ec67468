// The target generators over the position corpus: per call of the family for one threat (the
// opponent's first four capture-list entries of each position, as the node's target loop takes
// them), and per call of interposition alone. Items are calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "plans/target_interpose.h"
#include "plans/target_replies.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

struct threat_node {
    std::string sfen;
    int threats;
};

// Corpus positions whose side to move is not in check and faces at least one threat.
const std::vector<threat_node>& nodes() {
    static const std::vector<threat_node> list = [] {
        std::vector<threat_node> out;
        for (const std::string& sfen :
             test::read_corpus(std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/corpus.txt")) {
            test::set_sfen(sfen);
            build_attack_maps();
            if (is_in_check(teban)) continue;
            capture_list_build(opponent_of(teban), capture_list[1]);
            if (capture_list[1].count)
                out.push_back({sfen, std::min<int>(capture_list[1].count, 4)});
        }
        return out;
    }();
    return list;
}

// A quiet root node of the side to move with both capture lists filled.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    build_attack_maps();
    capture_list_build(teban, capture_list[0]);
    capture_list_build(opponent_of(teban), capture_list[1]);
    update_exchange_flag();
}

template <typename Call>
void run(benchmark::State& state, Call call) {
    const std::vector<threat_node>& list = nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const threat_node& n = list[i++ % list.size()];
        set_node(n.sfen);
        state.ResumeTiming();
        for (int index = 1; index <= n.threats; ++index) {
            cur_movlist().count = 0;
            call(index);
        }
        calls += n.threats;
    }
    state.SetItemsProcessed(calls);
}

void BM_TargetReplies(benchmark::State& state) {
    run(state, [](int index) { benchmark::DoNotOptimize(gen_target_replies(index, teban)); });
}
BENCHMARK(BM_TargetReplies);

void BM_TargetInterpose(benchmark::State& state) {
    run(state, [](int index) {
        const capture_entry& e = capture_list[1].entry[index - 1];
        benchmark::DoNotOptimize(gen_target_interpose(e.target & 0x7F, 4 * e.net, teban, 0, index));
    });
}
BENCHMARK(BM_TargetInterpose);

}  // namespace
