// The conversions the settings sheets use between stored values and their controls.
#include "settings/sheet_conversions.h"

#include <gtest/gtest.h>

namespace quendo::settings {
namespace {

// Only the two-character line break code is converted; other codes such as %d, %n and %* must pass
// through both directions untouched.
TEST(PageTemplate, LineBreakCodesBecomeCrLfAndBack) {
    EXPECT_EQ(page_template_to_edit_text("%d手数＝%n%c%*"), "%d手数＝%n\r\n%*");
    // A doubled percent is no escape: the first % is kept as text and the second still pairs with
    // the c after it. A % at the very end is kept too.
    EXPECT_EQ(page_template_to_edit_text("a%Cb%%c%"), "a\r\nb%\r\n%");
    EXPECT_EQ(edit_text_to_page_template("%d手数\r\n%*"), "%d手数%c%*");
    // A lone CR stays; a lone LF (this platform's edit boxes) is a line break too.
    EXPECT_EQ(edit_text_to_page_template("a\rb\nc"), "a\rb%cc");
    // A stored "%C" comes back as "%c".
    EXPECT_EQ(edit_text_to_page_template(page_template_to_edit_text("x%Cy")), "x%cy");
}

TEST(PageTemplate, ResultsOf1023BytesAreLostWhole) {
    // 1022 bytes is the longest result that survives; one byte more gives an empty string, not a
    // cut one.
    std::string kept(1022, 'a');
    EXPECT_EQ(page_template_to_edit_text(kept), kept);
    EXPECT_EQ(page_template_to_edit_text(kept + "b"), "");
    // Widths are CP932 bytes: 511 kanji are 1022 bytes, one more line break passes the limit.
    std::string kanji;
    // In UTF-8 these 511 characters take 1533 bytes, so a limit on the string's own size would
    // wrongly empty them.
    for (int i = 0; i < 511; ++i) kanji += "棋";
    EXPECT_EQ(edit_text_to_page_template(kanji), kanji);
    EXPECT_EQ(edit_text_to_page_template(kanji + "\r\n"), "");
    // The code turns into CR LF, so the result is 1021 + 2 = 1023 bytes and is lost.
    EXPECT_EQ(page_template_to_edit_text(std::string(1021, 'a') + "%c"), "");
}

TEST(SheetIndexes, MateMemory) {
    // The index is that of the smallest choice holding the entries, so sizes between two powers
    // round up: 0x10001 gives 1, the choice for 0x20000.
    struct Case {
        int entries, index;
    } cases[] = {{0, 0},         {0x10000, 0},    {0x10001, 1},   {0x20000, 1},
                 {0x40000, 2},   {0x80000, 3},    {0x100000, 4},  {0x400000, 6},
                 {0x2000000, 9}, {0x2000001, 10}, {0x4000000, 10}};
    for (const Case& c : cases) EXPECT_EQ(mate_memory_index(c.entries), c.index) << c.entries;

    // The last two choices share 0x5A0000, so a choice cannot be recovered from this value alone.
    const int kai[] = {0x80000,  0xA0000,  0xC0000,  0x100000, 0x180000, 0x200000,
                       0x300000, 0x400000, 0x500000, 0x5A0000, 0x5A0000};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(short_mate_memory_for_index(i), 0x10000 << i);
        EXPECT_EQ(long_mate_memory_for_index(i), 0x10000 << i);
        EXPECT_EQ(kai_memory_for_index(i), kai[i]);
        EXPECT_EQ(mate_memory_index(short_mate_memory_for_index(i)), i);
    }
    // An index outside 0..10 gets the values of choice 3.
    for (int bad : {-1, 11}) {
        EXPECT_EQ(short_mate_memory_for_index(bad), 0x80000);
        EXPECT_EQ(long_mate_memory_for_index(bad), 0x80000);
        EXPECT_EQ(kai_memory_for_index(bad), 0x100000);
    }
}

TEST(SheetIndexes, MainTimeAndByoyomi) {
    struct Case {
        int value, index;
    };
    // Negative times share index 5. Above 30 everything falls to index 4, which reads back as 60,
    // so 600 does not survive a round trip.
    for (Case c : {Case{-1, 5},
                   {-60, 5},
                   {0, 0},
                   {1, 1},
                   {10, 1},
                   {11, 2},
                   {20, 2},
                   {21, 3},
                   {30, 3},
                   {31, 4},
                   {600, 4}})
        EXPECT_EQ(main_time_index(c.value), c.index) << c.value;
    for (Case c : {Case{0, 0}, {10, 1}, {20, 2}, {30, 3}, {60, 4}, {-1, 5}, {-1, -1}})
        EXPECT_EQ(main_time_for_index(c.index), c.value) << c.index;

    // Unlike the main time, a negative byoyomi counts as 0.
    for (Case c : {Case{-5, 0},
                   {0, 0},
                   {1, 1},
                   {5, 1},
                   {6, 2},
                   {10, 2},
                   {11, 3},
                   {20, 3},
                   {21, 4},
                   {30, 4},
                   {31, 5},
                   {60, 5}})
        EXPECT_EQ(byoyomi_index(c.value), c.index) << c.value;
    for (Case c : {Case{0, 0}, {5, 1}, {10, 2}, {20, 3}, {30, 4}, {60, 5}, {60, 9}})
        EXPECT_EQ(byoyomi_for_index(c.index), c.value) << c.index;
}

TEST(SheetControls, SmallEncodings) {
    EXPECT_EQ(replay_interval_to_ms(5), 500);
    EXPECT_EQ(replay_ms_to_interval(1234), 12);
    // Any of these reads back as 3 through choice 1; only 2 has a choice of its own.
    for (int stored : {0, 1, 3, 4}) EXPECT_EQ(ki2_marks_choice(stored), 1);
    EXPECT_EQ(ki2_marks_choice(2), 0);
    EXPECT_EQ(ki2_marks_for_choice(1), 3);
    EXPECT_EQ(ki2_marks_for_choice(0), 2);
    // The first box adds 1 and the second adds 2.
    EXPECT_EQ(randomness_from_boxes(1, 1), 3);
    EXPECT_EQ(randomness_from_boxes(0, 1), 2);
    EXPECT_EQ(variation_check_moves_for_entry(16), 17);
    EXPECT_EQ(variation_check_moves_for_entry(17), 17);
    EXPECT_EQ(serial_protocol_for_choice(0), 2);
    EXPECT_EQ(serial_protocol_for_choice(1), 0);
    bool lowered = false;
    EXPECT_EQ(book_max_positions_for_entry(30000, 1, &lowered), 10000u);
    EXPECT_TRUE(lowered);
    // The flag is still true from the call before, so this also checks that it is cleared.
    EXPECT_EQ(book_max_positions_for_entry(170000, 2048, &lowered), 170000u);
    EXPECT_FALSE(lowered);
}

}  // namespace
}  // namespace quendo::settings
