// The reset the engine program runs before each test: a test that sets up the position an
// earlier test left must find that position's own maps, not the ones the reset put back.
#include <gtest/gtest.h>

#include <cstring>

#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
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

}  // namespace
}  // namespace quendo
