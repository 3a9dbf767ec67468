// A soak for the move generators: from corpus positions, seeded random legal lines of a few
// plies on the position stack; at every ply the generator runs for the side to move and must
// leave the position as it found it and propose only legal moves (only the adder rules hold
// for a side in check, which answers with its evasions, never with these generators).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "position/legal_moves.h"
#include "target_fixture.h"

namespace quendo::test {

// Plays a random legal move of the side one ply up the stack; false when the side has none
// or the stack refuses it.
inline bool push_random_legal_move(int side, play_rng& rng) {
    std::vector<std::pair<int, int>> moves;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code == move_legal) moves.emplace_back(from, to);
        return false;
    });
    if (moves.empty()) return false;
    const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
    refresh_cur_pointers();
    return push_move(from, to, cur_board[from], cur_board[target_of(to)]) == 0;
}

// Runs `run(side)` at plies 0 to `plies` of a random line from every `every`-th corpus
// position; the candidate count over all runs.
template <class Fn>
int soak_generator(Fn&& run, std::uint32_t seed, int plies = 3, int every = 1) {
    play_rng rng(seed);
    int total = 0;
    int index = 0;
    for (const std::string& sfen : read_corpus()) {
        if (index++ % every != 0) continue;
        SCOPED_TRACE(sfen);
        if (!set_sfen(sfen)) {
            ADD_FAILURE() << "corpus position not read";
            continue;
        }
        const int first = teban;
        for (int ply = 0; ply <= plies; ++ply) {
            const int side = (ply & 1) ? opponent_of(first) : first;
            refresh_cur_pointers();
            select_piece_values(0);
            game_stage = static_cast<std::uint8_t>(game_phase());
            build_attack_maps();
            cur_movlist().count = 0;
            const state_snapshot before = state_snapshot::take();
            run(side);
            EXPECT_TRUE(before == state_snapshot::take()) << "ply " << ply;
            take_candidates(side, false, total);

            if (ply == plies || !push_random_legal_move(side, rng)) break;
        }
        cur_ply = 0;
        refresh_cur_pointers();
        if (::testing::Test::HasFailure()) break;
    }
    return total;
}

}  // namespace quendo::test
