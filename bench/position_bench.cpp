// Push/make/pop cycles on the position stack: the inner step of every search.
#include <benchmark/benchmark.h>

#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"

namespace {

using namespace quendo;

// A from of 0 marks a drop, and to may carry promote_flag on top of the square.
struct bench_move {
    int from, to;
};

// A short line with a capture, a promotion, a recapture and a drop, played forward and back.
const bench_move line[] = {{77, 76}, {33, 34}, {88, 22 | promote_flag}, {31, 22}, {0, 45}};

// Hand counts and hash come last because they derive from the position placed at ply 0.
void setup_position() {
    init_board_tables();
    setup_handicap(teai_even, 0);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

void BM_PushMakePop(benchmark::State& state) {
    setup_position();
    // Keeps the arguments of each push for its pop; the eight slots cap the line's length, now
    // five.
    struct played {
        int from, to, piece, captured;
    } stack[8];
    for (auto _ : state) {
        int depth = 0;
        for (const bench_move& m : line) {
            refresh_cur_pointers();
            // The drop's slot is looked up at play time: sente holds a bishop only after 88 takes
            // 22.
            const int from = m.from ? m.from : find_hand_slot(sente, kind_bishop);
            const int piece = cur_board[from];
            const int captured = cur_board[target_of(m.to)];
            push_move(from, m.to, piece, captured);
            stack[depth++] = {from, m.to, piece, captured};
        }
        // Undoing in reverse order returns to the start position, so the next iteration replays
        // the line without a new setup.
        while (depth > 0) {
            const played& p = stack[--depth];
            pop_move(p.from, p.to, p.piece, p.captured);
        }
        benchmark::DoNotOptimize(zobrist_key);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(line)));
    state.counters["cycles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * std::size(line)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushMakePop);

void BM_ComputeHash(benchmark::State& state) {
    // One setup is enough, as no move is played between hashes.
    setup_position();
    for (auto _ : state) {
        compute_hash();
        benchmark::DoNotOptimize(zobrist_key);
    }
}
BENCHMARK(BM_ComputeHash);

}  // namespace
