// Test helpers for the attack proposers: one proposer alone on a position, its moves as text,
// and the corpus run that compares a position with its mirror image.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/attack_proposals.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo::test {

// One proposer alone on a position: its moves as "from to priority" in list order.
inline std::string proposed(void (*proposer)(), const char* sfen, int ply = 0, int stage = 0) {
    EXPECT_TRUE(set_target_node(sfen, node_setup{stage, ply, 0}));
    search_level = 4;
    best_gain = own_best_gain = opp_best_gain = 0;
    fill_proposal_context(teban);
    proposer();
    return candidates_text();
}

struct proposal_case {
    const char* what;
    void (*proposer)();
    const char* sfen;
    const char* expected;
    int ply = 0;
    int stage = 0;
};

// Each proposer alone on a corpus position, as the hub would run it near the root.
inline std::vector<candidate> run_alone(void (*proposer)(), bool mirrored, int& total) {
    select_piece_values(0);
    game_stage = static_cast<std::uint8_t>(game_phase());
    search_level = 4;
    search_depth = 0;
    best_gain = own_best_gain = opp_best_gain = 0;
    count_hands();
    build_attack_maps();
    cur_movlist().count = 0;
    fill_proposal_context(teban);
    const state_snapshot before = state_snapshot::take();
    proposer();
    EXPECT_TRUE(before == state_snapshot::take());
    // A drop is keyed by the kind dropped, since hand slots do not mirror.
    std::vector<int> drop_kinds;
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        if (is_hand_slot(e.from)) drop_kinds.push_back(kind_of(cur_board[e.from]));
    }
    std::vector<candidate> out = take_candidates(teban, mirrored, total);
    for (candidate& c : out)
        if (is_hand_slot(mirrored ? 110 - std::get<0>(c) : std::get<0>(c))) std::get<0>(c) = 0;
    std::sort(out.begin(), out.end());
    std::sort(drop_kinds.begin(), drop_kinds.end());
    for (int kind : drop_kinds) out.emplace_back(-kind, 0, 0);
    return out;
}

// Runs each proposer alone on every corpus position and on its mirror image, expecting the
// mirrored moves and an unchanged position; returns how many moves were proposed in all.
inline int corpus_mirror_proposals(const std::vector<void (*)()>& proposers) {
    int total = 0;
    for (const std::string& sfen : read_corpus()) {
        SCOPED_TRACE(sfen);
        for (void (*proposer)() : proposers) {
            if (!set_sfen(sfen)) {
                ADD_FAILURE() << "corpus position not read";
                return total;
            }
            const auto a = run_alone(proposer, false, total);
            if (!set_sfen(mirror_sfen(sfen))) {
                ADD_FAILURE() << "mirror position not read";
                return total;
            }
            const auto b = run_alone(proposer, true, total);
            EXPECT_EQ(a, b);
        }
        if (::testing::Test::HasFailure()) break;
    }
    return total;
}

}  // namespace quendo::test
