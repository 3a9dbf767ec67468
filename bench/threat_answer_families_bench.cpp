// The simple and the king-area threat answers over the quiet corpus nodes: for every enemy
// attack on a piece of the side to move, a plan of that capture (the attacked piece also as X,
// the attacker's square as V) is answered by every generator of the family. Items are
// generator calls.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/movlist.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"

namespace {

using namespace quendo;

using generator = void (*)(int);

constexpr generator simple_answers[] = {
    answer_front_diagonal_moves,
    answer_cover_target_all,
    answer_corner_pawn_push,
    answer_skewer,
    answer_cover_extra_if_pawn,
    answer_interpose_target_lines,
    answer_cover_target,
    answer_cover_target_and_extra,
    answer_evade_extra,
    answer_king_step_evade,
    answer_interpose_extra_lines,
    answer_move_attacked_defenders,
    answer_pawn_drop_51_59,
    answer_block_and_interpose,
    answer_interpose_and_cover,
    answer_pawn_block_target,
    answer_pawn_drop_on_target,
    answer_rook_file_attack,
    answer_double_attack,
    answer_pin_interpose,
    answer_corner_guard_77,
    answer_retreat_to_same_file,
    answer_evade_and_cover_target,
    answer_block_front,
    answer_block_front_and_cover,
    answer_clear_flight,
    answer_cover_extra_square,
    answer_cover_weak_square,
    answer_block_capture_line,
    answer_cover_in_front_of_mover,
    answer_lance_drop_file,
    answer_block_slider_path,
};

constexpr generator king_file_answers[] = {
    answer_diagonal_attack,        answer_block_attacker_line, answer_rook_file_hub,
    answer_silver_attack,          answer_back_rank_guard,     answer_king_flight_and_block,
    answer_move_controlled_pieces,
};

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
