/*
 * Checks the two pages of print settings as a round trip: a load function fills a struct of fields
 * from the global settings, the test edits it, and the matching apply function either stores the
 * whole page or returns the field at fault with its message. Number fields are texts, so their
 * parsing and ranges are tested here as well.
 */
#include "print/print_pages.h"

#include <gtest/gtest.h>

#include "print_fixture.h"

namespace quendo::test {
namespace {

using PrintPages = PrintTest;

TEST_F(PrintPages, TemplateTypedOnThreeLinesIsStoredWithTwoLineCodes) {
    PrintPageFields f = load_print_page();
    // Loading turns each "%c" of the stored template into a CR LF pair, so the user edits real
    // lines.
    EXPECT_EQ(f.board_template, "印刷：%y %t\r\n\r\n%f\r\n%d&C【第%n手  %A  まで】\r\n%*");
    // One break is CR LF and the other a bare LF; both must become a single "%c".
    f.board_template = "一行目\r\n二行目\n三行目";
    ASSERT_TRUE(apply_print_page(f).ok());
    EXPECT_EQ(print_template[0], "一行目%c二行目%c三行目");
}

TEST_F(PrintPages, WrongFieldsAreRefusedWithTheirMessageAndNothingIsStored) {
    struct Case {
        const char* field;
        std::string value;
        const char* message;
    };
    // Each row has one wrong field. 0 and 101 lie just outside the range, and 1023 characters are
    // one more than allowed.
    const Case cases[] = {
        {"moves_per_line", "0", "1 から 100 までの整数を入力してください。"},
        {"moves_per_line", "101", "1 から 100 までの整数を入力してください。"},
        {"moves_per_line", "六", "整数を入力してください。"},
        {"left_margin", "-5", "正の整数を入力してください。"},
        {"top_margin", "", "正の整数を入力してください。"},
        {"line_spacing", "1.5", "整数を入力してください。"},
        {"record_template", std::string(1023, 'x'), "1022 文字以内で入力してください。"},
    };
    for (const Case& c : cases) {
        PrintPageFields f = load_print_page();
        // This valid change accompanies the wrong field. If print_comments is still 1 afterwards,
        // the page was refused before anything was stored.
        f.print_comments = false;
        if (std::string(c.field) == "moves_per_line") f.moves_per_line = c.value;
        if (std::string(c.field) == "left_margin") f.left_margin = c.value;
        if (std::string(c.field) == "top_margin") f.top_margin = c.value;
        if (std::string(c.field) == "line_spacing") f.line_spacing = c.value;
        if (std::string(c.field) == "record_template") f.record_template = c.value;
        const PageProblem p = apply_print_page(f);
        EXPECT_EQ(p.field, c.field) << c.value;
        EXPECT_EQ(p.message, c.message) << c.value;
        EXPECT_EQ(print_comments, 1) << "stored although refused: " << c.value;
    }
    // A negative line spacing is a number like any other: lines then overlap.
    PrintPageFields f = load_print_page();
    f.line_spacing = "-50";
    // Blanks around a number are ignored.
    f.moves_per_line = " 12 ";
    ASSERT_TRUE(apply_print_page(f).ok());
    EXPECT_EQ(print_line_spacing, -50);
    EXPECT_EQ(print_moves_per_line, 12);
}

TEST_F(PrintPages, SecondPageStoresTheDiagramDetailsAndKeepsTheHiddenOnes) {
    // The page has to leave this setting alone, so it gets a value whose loss would show after the
    // apply.
    print_hands_left = 1;
    Print2PageFields f = load_print2_page();
    EXPECT_FALSE(f.gaiji_pieces);
    EXPECT_EQ(f.last_move_emphasis, 3);
    f.gaiji_pieces = true;
    f.last_move_emphasis = 1;
    // Hand offsets may be negative, unlike the name lengths, where -1 is refused below.
    f.sente_hand_offset = "-30";
    f.gote_name_chars = "5";
    ASSERT_TRUE(apply_print2_page(f).ok());
    EXPECT_EQ(print_gaiji_pieces, 1);
    EXPECT_EQ(print_last_move_emphasis, 1);
    EXPECT_EQ(print_sente_hand_offset, -30);
    EXPECT_EQ(print_gote_name_chars, 5);
    EXPECT_EQ(print_hands_left, 1);

    f.sente_name_chars = "-1";
    const PageProblem p = apply_print2_page(f);
    EXPECT_EQ(p.field, "sente_name_chars");
    EXPECT_EQ(p.message, "正の整数を入力してください。");

    // Only emphasis 1 draws the last moved piece in another face; 2 inverts it and 3 makes it
    // bold, so they need no font choice.
    EXPECT_TRUE(last_move_font_enabled(1));
    for (int other : {0, 2, 3}) EXPECT_FALSE(last_move_font_enabled(other));
}

}  // namespace
}  // namespace quendo::test
