// The rules' hot paths: building the attack maps, the move check, evasion generation and
// perft nodes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "movegen/evasions.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/perft.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"

namespace {

using namespace quendo;

std::vector<std::pair<int, int>> legal_moves_of(int side) {
    std::vector<std::pair<int, int>> moves;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code == move_legal) moves.emplace_back(from, to);
        return false;
    });
    return moves;
}

// The even start position, then a seeded random game of `plies` moves on ply 0 (stopping
// early at the first position in check when `until_check`).
void set_up(int plies, bool until_check) {
    static bool ready = false;
    if (!ready) {
        init_board_tables();
        ready = true;
    }
    setup_new_game(teai_even);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    std::uint32_t state = 12345;
    for (int ply = 0; ply < plies; ++ply) {
        if (until_check && ply > 10 && is_in_check(teban)) return;
        const auto moves = legal_moves_of(teban);
        if (moves.empty()) return;
        state = state * 1664525u + 1013904223u;
        const auto [from, to] = moves[(state >> 8) % moves.size()];
        const int piece = cur_board[from], captured = cur_board[to & 0x7F];
        make_move(move_word(from, to));
        hand_tally_make(from, piece, captured);
        teban = opponent_of(teban);
    }
}

void BM_BuildAttackMaps(benchmark::State& state) {
    set_up(60, false);
    for (auto _ : state) {
        build_attack_maps();
        benchmark::DoNotOptimize(attack_map.full.cell[55][1].count);
    }
}
BENCHMARK(BM_BuildAttackMaps);

// Builds on the positions of a random game in turn, as a search builds the maps of each new
// node: none can keep the maps of the build before, and the branches meet changing boards.
void BM_BuildAttackMapsAfresh(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> boards, lists;
    for (int plies = 20; plies < 100; plies += 2) {
        set_up(plies, false);
        boards.emplace_back(cur_board, cur_board + board_bytes);
        lists.emplace_back(cur_piece_list, cur_piece_list + piece_slots);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        std::copy(boards[next].begin(), boards[next].end(), cur_board);
        std::copy(lists[next].begin(), lists[next].end(), cur_piece_list);
        next = next + 1 == boards.size() ? 0 : next + 1;
        build_attack_maps();
        benchmark::DoNotOptimize(attack_map.full.cell[55][1].count);
    }
}
BENCHMARK(BM_BuildAttackMapsAfresh);

void BM_CheckMoveEveryCandidate(benchmark::State& state) {
    set_up(60, false);
    std::int64_t calls = 0;
    for (auto _ : state) {
        for_each_candidate(teban, [&](int, int, int code) {
            benchmark::DoNotOptimize(code);
            ++calls;
            return false;
        });
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_CheckMoveEveryCandidate);

void BM_GenEvasions(benchmark::State& state) {
    set_up(400, true);
    if (!is_in_check(teban)) {
        state.SkipWithError("no position in check reached");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gen_evasions(teban));
}
BENCHMARK(BM_GenEvasions);

void BM_Perft(benchmark::State& state) {
    set_up(0, false);
    std::int64_t nodes = 0;
    for (auto _ : state) {
        const perft_result r = perft(static_cast<int>(state.range(0)), sente, false);
        for (std::uint64_t n : r.counts) nodes += static_cast<std::int64_t>(n);
    }
    state.SetItemsProcessed(nodes);
}
BENCHMARK(BM_Perft)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
