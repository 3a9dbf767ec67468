// The engine corpus as the engine benchmarks run over it: each position set up with its
// attack maps built, kept when the benchmark's filter holds for it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo::bench {

template <typename Keep>
std::vector<std::string> corpus_nodes(Keep keep) {
    std::vector<std::string> out;
    for (const std::string& sfen :
         test::read_corpus(std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/corpus.txt")) {
        test::set_sfen(sfen);
        build_attack_maps();
        if (keep()) out.push_back(sfen);
    }
    return out;
}

// Corpus positions whose side to move is not in check: the generators serve quiet nodes.
inline const std::vector<std::string>& quiet_corpus_nodes() {
    static const std::vector<std::string> list = corpus_nodes([] { return !is_in_check(teban); });
    return list;
}

// Sets up the position as a generator sees it at a quiet node: stage and depth as given, no
// capture swing, level 4, the hands counted and the attack maps built.
inline void quiet_node(const std::string& sfen, int stage, int depth) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(0);
    search_depth = depth;
    best_gain = own_best_gain = opp_best_gain = 0;
    search_level = 4;
    count_hands();
    build_attack_maps();
}

// The node as the offence hub leaves it for its generators: stage from the position, depth 0,
// level 4, no capture swing, the king danger assessed and the offence context filled.
inline void offence_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    search_level = 4;
    best_gain = own_best_gain = opp_best_gain = 0;
    exchange_rich = 0;
    recapture_square = 0;
    build_attack_maps();
    assess_king_danger(teban);
    fill_offence_context(teban, game_phase());
}

// Times `call` once per iteration, on the nodes of the list in turn: `setup` (given the node's
// position text) runs outside the timing, then the ply's move list is emptied.
template <typename Setup, typename Call>
void time_over_nodes(benchmark::State& state, const std::vector<std::string>& list, Setup setup,
                     Call call) {
    if (list.empty()) {
        state.SkipWithError("no corpus position");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup(list[i++ % list.size()]);
        cur_movlist().count = 0;
        state.ResumeTiming();
        call();
        benchmark::DoNotOptimize(cur_movlist().count);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace quendo::bench
