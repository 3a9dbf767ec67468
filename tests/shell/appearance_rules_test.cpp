// The board and piece dialog's rules: the set a choice names on either kind of display, the
// item that shows a set, the selection after a size change.
#include "shell/appearance_rules.h"

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

TEST(AppearanceRules, ChoicesNameSetsAndSetsShowTheirItem) {
    struct Case {
        bool true_colour;
        int size_class, item, set;
    } cases[] = {
        {true, 0, 0, 0},  {true, 1, 0, 1},   {true, 2, 0, 3},   {true, 2, 1, 4},  {true, 2, 2, 2},
        {true, 3, 0, 6},  {true, 3, 3, 9},   {true, 3, 4, 10},  {true, 5, 1, 17}, {true, 6, 4, 25},
        {false, 3, 3, 9}, {false, 4, 0, 10}, {false, 6, 3, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(set_of_choice(c.size_class, c.item, c.true_colour), c.set);
        EXPECT_EQ(appearance_size_class(c.set, c.true_colour), c.size_class);
        EXPECT_EQ(typeface_item_of_set(c.set, c.true_colour), c.size_class <= 1 ? 0 : c.item);
    }
    EXPECT_EQ(typeface_items(3, true).size(), 5u);
    EXPECT_EQ(typeface_items(3, false).back(), "１字");
}

TEST(AppearanceRules, SelectionAfterASizeChange) {
    struct Case {
        int from_class, item, to_class;
        bool true_colour;
        int expected;
    } cases[] = {
        {4, 2, 2, true, 1},  // a sheet typeface becomes ルヴァ
        {4, 4, 2, true, 0},  // one-character pieces stay so
        {2, 1, 0, true, 0}, {2, 0, 3, true, 4}, {2, 0, 3, false, 3},
        {2, 1, 5, true, 0}, {3, 2, 6, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to_class);
        EXPECT_EQ(typeface_item_after_size_change(c.from_class, c.item, c.to_class, c.true_colour),
                  c.expected);
    }
}

// The last-move mark: the face threshold sits just above the wood or the plain colour, and
// only the sheetless sets on a plain board are tinted instead.
TEST(AppearanceRules, LastMoveMarkThresholdAndTint) {
    struct Case {
        int grain, green;
        std::vector<int> texture;
        int threshold;
    };
    const Case cases[] = {
        {4, 100, {}, 108},                  // a dark plain board
        {4, 132, {}, 140},                  // the default board colour
        {0, 132, {90, 170, 255, 12}, 174},  // pure 255 in the texture is not wood
        {3, 132, {}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(last_move_threshold(c.grain, c.green, c.texture), c.threshold)
            << c.grain << " " << c.green;
    EXPECT_TRUE(last_move_tints_square(4, 2));
    EXPECT_TRUE(last_move_tints_square(4, 5));
    EXPECT_FALSE(last_move_tints_square(0, 2));
    EXPECT_FALSE(last_move_tints_square(4, 6));
}

}  // namespace
}  // namespace quendo::test
