// Shared set-up of the rules tests: the engine flags the rules read, and seeded play-outs.
// Positions are set up from SFEN text with support/board_text.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "support/board_text.h"

namespace quendo::test {

// The lowest hand slot of ply 0 holding the kind for the side.
inline int hand_slot_of(int side, int kind) {
    cur_ply = 0;
    return find_hand_slot(side, kind);
}

// Restores the engine flags the rules read to their start-up values.
inline void reset_engine_flags() {
    normal_play = 1;
    engine_thinking = 0;
    sort_ties_reversed = 0;
    game_stage = 0;
    search_depth = 0;
    select_piece_values(0);
}

class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_rules_once();
        reset_engine_flags();
        cur_ply = 0;
        refresh_cur_pointers();
    }
};

// A position of a play-out: ply 0 as it stood, and its side to move.
struct playout_position {
    position_snapshot position;
    int side;
};

// Loads a play-out position into ply 0 and makes it current (tallies and key recounted).
inline void load_playout(const playout_position& p) {
    load_snapshot(p.position, 0);
    teban = p.side;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

// Seeded random games from the even start: every position on the way (ply 0 after each move),
// moves chosen uniformly among the legal moves check_move accepts.
inline std::vector<playout_position> playout_positions(int games, int plies, std::uint32_t seed) {
    std::vector<playout_position> out;
    for (int g = 0; g < games; ++g) {
        play_rng rng(seed + static_cast<std::uint32_t>(g) * 7919u);
        set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
        for (int ply = 0; ply < plies; ++ply) {
            playout_position here;
            save_position_snapshot(here.position);
            here.side = teban;
            out.push_back(here);
            std::vector<std::pair<int, int>> moves;
            for_each_candidate(teban, [&](int from, int to, int code) {
                if (code == move_legal) moves.emplace_back(from, to);
                return false;
            });
            if (moves.empty()) break;
            const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
            play_on_ply0(from, to);
        }
    }
    return out;
}

}  // namespace quendo::test
