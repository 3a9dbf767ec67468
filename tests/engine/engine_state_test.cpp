// The reset the engine program runs before each test: a test that sets up the position an
// earlier test left must find that position's own maps, not the ones the reset put back; and
// the state is copied only when a process has a use for the copy.
#include <gtest/gtest.h>

#include <cstring>

#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "support/board_text.h"
#include "support/engine_state.h"

namespace quendo {
namespace {

TEST(EngineStateReset, TheFirstBuildAfterAResetReadsTheBoard) {
    const char* sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
    ASSERT_TRUE(test::set_sfen(sfen));
    build_attack_maps();
    const attack_map_set built = attack_map;
    const auto built_stamp = attack_map_stamp();

    test::reset_engine_state();
    ASSERT_TRUE(test::set_sfen(sfen));
    build_attack_maps();
    EXPECT_EQ(std::memcmp(&attack_map, &built, sizeof built), 0);
    // The capture lists kept by stamp must not take the rebuilt maps for the ones they read.
    EXPECT_NE(attack_map_stamp(), built_stamp);
}

// Run alone (as ctest runs it), this test still finds the state the program started in kept.
TEST(EngineStateReset, PutsBackTheStateTheProgramStartedIn) {
    ASSERT_TRUE(test::engine_state_kept());
    const int ply = cur_ply;
    const std::uint32_t nodes = node_count;
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/9/9/9/4K4 b G 1"));
    cur_ply = ply + 3;
    node_count = nodes + 12345;
    test::reset_engine_state();
    EXPECT_EQ(cur_ply, ply);
    EXPECT_EQ(node_count, nodes);
}

// A process that runs one test of another suite once keeps no copy: nothing runs before it.
TEST(EngineStateKeep, KeptOnlyWhenTheProcessRunsMoreThanOneTest) {
    EXPECT_EQ(
        test::engine_state_kept(),
        ::testing::UnitTest::GetInstance()->test_to_run_count() > 1 || GTEST_FLAG_GET(repeat) != 1);
}

}  // namespace
}  // namespace quendo
