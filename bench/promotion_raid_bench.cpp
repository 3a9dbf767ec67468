// The promotion push and raid over the quiet corpus nodes at the root, with the real sacrifice
// test where a push or raid qualifies. Items are calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "plans/plan_list.h"
#include "plans/threat_answers.h"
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

void BM_PromotionPushAndRaid(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::set_sfen(list[i++ % list.size()]);
        select_piece_values(0);
        game_stage = static_cast<std::uint8_t>(game_phase());
        search_depth = 0;
        search_level = 4;
        plan_cache[0].count = 0;
        count_hands();
        build_attack_maps();
        cur_movlist().count = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(gen_promotion_push_and_raid(teban));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PromotionPushAndRaid);

}  // namespace
