// The mirror run shared by the offence generator tests: every corpus position and its mirror
// image on ply 0, the generator once on each, the position left as it was, the two readings
// of the candidate list equal with the squares mirrored.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "record/kifu_tree.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo::test {

// Ply 0 of the position just set, as a node: the stage the position reads as, value set 0,
// the maps built, an empty candidate list, no cached plans of either side (the opponent's
// plans mark squares the generators avoid, so plans left by an earlier test would steer one
// image only) and an empty game record (the history rules read the record's moves before
// ply 0, which a record left by an earlier test would give unmirrored).
inline void corpus_root_node() {
    kifu_clear();
    cur_ply = 0;
    refresh_cur_pointers();
    plan_cache[0].count = plan_cache[1].count = 0;
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    build_attack_maps();
    cur_movlist().count = 0;
}

// One generator run on the root node: `setup(side)` sets the node state the generator reads
// for the side to move, `gen(side)` fills the list and must leave the state unchanged, and
// `take(side, mirrored, total)` reads the list (squares mirrored when asked), adds its count
// to total and empties it.
template <class Setup, class Gen, class Take>
auto corpus_root_run(Setup& setup, Gen& gen, Take& take, bool mirrored, int& total) {
    corpus_root_node();
    const int side = teban;
    setup(side);
    cur_movlist().count = 0;
    const state_snapshot before = state_snapshot::take();
    gen(side);
    EXPECT_TRUE(before == state_snapshot::take());
    return take(side, mirrored, total);
}

// Runs the generator on every corpus position and its mirror image and expects the same
// reading from both; with full_lists_differ, a pair where either list holds `full` entries is
// not compared (a full list gives up its weakest entries in the order the squares are visited,
// which the mirror image reverses). Stops at the first failure; returns the candidates read.
template <class Setup, class Gen, class Take>
int corpus_mirror_run(Setup&& setup, Gen&& gen, Take&& take, bool full_lists_differ = false,
                      std::size_t full = movlist_capacity) {
    int total = 0;
    for (const std::string& sfen : read_corpus()) {
        SCOPED_TRACE(sfen);
        if (!set_sfen(sfen)) {
            ADD_FAILURE() << "corpus position not read";
            break;
        }
        const auto a = corpus_root_run(setup, gen, take, false, total);
        if (!set_sfen(mirror_sfen(sfen))) {
            ADD_FAILURE() << "mirror position not read";
            break;
        }
        const auto b = corpus_root_run(setup, gen, take, true, total);
        if (!full_lists_differ || (a.size() < full && b.size() < full)) {
            EXPECT_EQ(a, b);
        }
        if (::testing::Test::HasFailure()) break;
    }
    return total;
}

}  // namespace quendo::test
