// The defence answers that drop guards and interpose, over the quiet corpus nodes: per node,
// the guards and interpositions on the eight squares around the side's king (as the defence
// generator asks them), and the cut of every opponent piece's slider guards with the
// interposition against the first attacker of every piece of the side. Items are nodes.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "movegen/defence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

constexpr int king_steps[8] = {-10, -11, -1, 9, 10, 11, 1, -9};

void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    select_piece_values(0);
    count_hands();
    build_attack_maps();
    const int side = teban;
    defence_context = {0, 0, static_cast<std::uint8_t>(side_index(side)),
                       static_cast<std::uint8_t>(1 - side_index(side))};
    cur_movlist().count = 0;
}

void king_area(int side) {
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king)) return;
    for (int d : king_steps) {
        def_interpose_near_king(side, king + d, 50);
        def_drop_guard(side, king + d);
    }
}

void board_lines(int side) {
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s)) continue;
        const int code = cur_board[s];
        if (is_side_piece(code, side))
            def_interpose_first_attacker(side, s);
        else if (is_enemy_piece(code, side))
            def_cut_guard_line(side, s);
        // A full list keeps only its strongest entries; the answers should see room.
        if (cur_movlist().count > 64) cur_movlist().count = 0;
    }
}

template <void (*Answers)(int)>
void run(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position fits");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set_node(list[i++ % list.size()]);
        state.ResumeTiming();
        Answers(teban);
        benchmark::DoNotOptimize(cur_movlist().count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_DefenceKingArea(benchmark::State& state) {
    run<king_area>(state);
}
BENCHMARK(BM_DefenceKingArea);

void BM_DefenceBoardLines(benchmark::State& state) {
    run<board_lines>(state);
}
BENCHMARK(BM_DefenceBoardLines);

}  // namespace
