// What the engine's start-up leaves for the rules and the generators: play mode and the
// piece values of the opening set.
#include "position/piece_values.h"
#include "position_fixture.h"
#include "search/engine_flags.h"

namespace quendo::test {
namespace {

TEST_F(PositionTest, EngineStartInstallsTheOpeningValues) {
    normal_play = 0;
    select_piece_values(3);
    engine_init();
    EXPECT_EQ(normal_play, 1);
    struct value_case {
        int code, value, promo_gain;
    };
    const value_case cases[] = {
        {kind_pawn, 2, 10},    // 1 on the board + 1 in hand; a tokin is worth 11
        {kind_rook, 39, 10},   // 17 + 22; a dragon 27
        {kind_bishop, 32, 7},  // 14 + 18; a horse 21
        {kind_gold, 20, 0},    // golds do not promote
        {kind_king, 200, 0},  {kind_tokin, 12, 0},  // 11 + the pawn's hand value
        {kind_dragon, 49, 0}, {0, 0, 200},          // empty: meaningless gain, value 0
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(piece_values.value[c.code], c.value);
        EXPECT_EQ(capture_value[c.code], c.value);
        if (c.code) {
            EXPECT_EQ(piece_values.promo_gain[c.code], c.promo_gain);
        }
    }
    EXPECT_EQ(hand_value[kind_rook], 22);
    EXPECT_EQ(base_value[kind_horse], 21);

    select_piece_values(3);
    EXPECT_EQ(base_value[kind_tokin], 6);
    EXPECT_EQ(piece_values.promo_gain[kind_pawn], 5);
    EXPECT_EQ(piece_values.value[kind_king], 200);
}

}  // namespace
}  // namespace quendo::test
