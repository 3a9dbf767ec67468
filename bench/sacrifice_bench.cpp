// The sacrifice test over the position corpus: every legal move of the side to move onto a
// square the opponent attacks, at the game position (mate search of five plies) and inside the
// tree at ply 2 (three plies). Items are calls.
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "movegen/sacrifice_test.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

// Times the sacrifice test on moves that put a piece where the opponent could take it. Positions
// and moves are gathered once, before the timed loop; each iteration then takes the next position,
// sets it up with the timer paused and tests its moves. Position, attack maps and hand counts are
// global, so that set-up must come before the calls.
struct offered_piece {
    std::string sfen;
    std::vector<std::pair<int, int>> moves;
};

const std::vector<offered_piece>& offers() {
    static const std::vector<offered_piece> list = [] {
        std::vector<offered_piece> out;
        for (const std::string& sfen :
             test::read_corpus(std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/corpus.txt")) {
            test::set_sfen(sfen);
            build_attack_maps();
            if (is_in_check(teban)) continue;
            offered_piece o{sfen, {}};
            const int opp = side_index(teban) ^ 1;
            for_each_candidate(teban, [&](int from, int to, int code) {
                // The attack count needs the bare target square, while the stored move keeps the
                // destination as generated.
                if (code == move_legal && attack_map.full.count(target_of(to), opp))
                    o.moves.emplace_back(from, to);
                return false;
            });
            // Leaving out positions without such a move means each iteration makes at least one
            // call.
            if (!o.moves.empty()) out.push_back(std::move(o));
        }
        return out;
    }();
    return list;
}

void set_node(const std::string& sfen, int ply) {
    test::set_sfen(sfen);
    if (ply > 0) {
        // The same position is copied to the deeper ply, with no move made. The pointers must be
        // refreshed after cur_ply changes, or the steps below would still use ply 0.
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = ply;
    count_hands();
    build_attack_maps();
}

void run(benchmark::State& state, int ply) {
    const std::vector<offered_piece>& list = offers();
    if (list.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const offered_piece& o = list[i++ % list.size()];
        set_node(o.sfen, ply);
        state.ResumeTiming();
        for (const auto& [from, to] : o.moves)
            benchmark::DoNotOptimize(test_piece_sacrifice(teban, from, to));
        // Positions offer different numbers of moves, so calls are summed: 12 moves and then 5
        // make 17 items in two iterations.
        calls += static_cast<std::int64_t>(o.moves.size());
    }
    state.SetItemsProcessed(calls);
}

void BM_SacrificeAtRoot(benchmark::State& state) {
    run(state, 0);
}
BENCHMARK(BM_SacrificeAtRoot);

void BM_SacrificeInTree(benchmark::State& state) {
    run(state, 2);
}
BENCHMARK(BM_SacrificeInTree);

}  // namespace
