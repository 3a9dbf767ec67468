// The simple and the king-area threat answers over the quiet corpus nodes: for every enemy
// attack on a piece of the side to move, a plan of that capture (the attacked piece also as X,
// the attacker's square as V) is answered by every generator of the family. Items are
// generator calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "engine/answer_generator_lists.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

using generator = void (*)(int);
using test::king_file_answers;
using test::simple_answers;

// The node, answer_context and the plans: the enemy's captures of the side's pieces.
int set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    build_attack_maps();
    fill_answer_context(teban);
    const int enemy = opponent_of(teban);
    plan_list.count = 0;
    for (int s = 11; s <= 99 && plan_list.count < plan_list_capacity; ++s) {
        if (!target::side_piece_at(s, teban) || target::count(s, enemy) == 0) continue;
        const int a = target::attacker(s, enemy, 0);
        plan_list.entry[plan_list.count++] = {
            static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(s), 20, 0,
            static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(a)};
    }
    return plan_list.count;
}

template <std::size_t N>
void run(benchmark::State& state, const generator (&family)[N]) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int plans = set_node(list[i++ % list.size()]);
        state.ResumeTiming();
        for (int p = 1; p <= plans; ++p) {
            for (generator g : family) {
                cur_movlist().count = 0;
                g(p);
            }
        }
        calls += static_cast<std::int64_t>(plans) * static_cast<std::int64_t>(N);
    }
    state.SetItemsProcessed(calls);
}

void BM_SimpleAnswers(benchmark::State& state) {
    run(state, simple_answers);
}
BENCHMARK(BM_SimpleAnswers);

void BM_KingFileAnswers(benchmark::State& state) {
    run(state, king_file_answers);
}
BENCHMARK(BM_KingFileAnswers);

}  // namespace
