// The defence generator over the position corpus, per call for the side to move at a quiet
// node: with no move to answer (the king's area alone), and answering a threatened move of
// the opponent (its first legal move in generation order), at the root and at ply 2, where
// the wider king-area steps run, and at ply 4, where they do not. Items are calls.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "movegen/defence.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace {

using namespace quendo;

struct defence_node {
    std::string sfen;
    move_pair threat;
};

// The quiet corpus nodes, each with the opponent's first legal move.
const std::vector<defence_node>& nodes() {
    static const std::vector<defence_node> list = [] {
        std::vector<defence_node> out;
        for (const std::string& sfen : bench::quiet_corpus_nodes()) {
            test::set_sfen(sfen);
            move_pair threat;
            for_each_candidate(opponent_of(teban), [&](int from, int to, int code) {
                if (code != move_legal) return false;
                threat = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
                return true;
            });
            out.push_back({sfen, threat});
        }
        return out;
    }();
    return list;
}

void set_node(const defence_node& node, int ply) {
    test::set_sfen(node.sfen);
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = ply;
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
}

void run(benchmark::State& state, bool answer_move) {
    const std::vector<defence_node>& list = nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position fits");
        return;
    }
    const int ply = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const defence_node& node = list[i++ % list.size()];
        set_node(node, ply);
        cur_move = answer_move ? node.threat : move_pair{};
        state.ResumeTiming();
        benchmark::DoNotOptimize(gen_defence(teban));
    }
    cur_ply = 0;
    refresh_cur_pointers();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_DefenceKingArea(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_DefenceKingArea)->Arg(0)->Arg(2)->Arg(4);

void BM_DefenceThreatenedMove(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_DefenceThreatenedMove)->Arg(0)->Arg(2)->Arg(4);

}  // namespace
