// The capturing defence answers over the position corpus, for the side to move at a quiet
// root node: def_answer_attackers on the eight squares around the side's king (the
// defence generator's ring, with the discoveries and the sliders behind each attacker), and
// def_list_captures with knights and lances. Items are calls.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "movegen/defence.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/piece_values.h"

namespace {

using namespace quendo;

void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    select_piece_values(0);
    count_hands();
    build_attack_maps();
    cur_movlist().count = 0;
    const int side = teban;
    defence_context.threat_from = 0;
    defence_context.threat_to = 0;
    defence_context.own_index = static_cast<std::uint8_t>(side_index(side));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(side));
}

void BM_AnswerAttackersAroundKing(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set_node(list[i++ % list.size()]);
        const int king = cur_piece_list[king_slot(teban)];
        state.ResumeTiming();
        if (!is_board_square(king)) continue;
        for (int step : king_scan_steps) {
            if (!is_board_square(king + step)) continue;
            def_answer_attackers(king + step, 50, teban);
            ++calls;
        }
        benchmark::DoNotOptimize(cur_movlist().count);
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_AnswerAttackersAroundKing);

void BM_ListCaptures(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    std::size_t i = 0;
    def_capture_pair pairs[5];
    for (auto _ : state) {
        state.PauseTiming();
        set_node(list[i++ % list.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(def_list_captures(0, teban, pairs));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ListCaptures);

}  // namespace
