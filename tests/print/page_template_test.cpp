/*
 * Checks a board page from template to drawing: print_template[0] holds a text with % and & codes,
 * render_print_page expands it, and the recording surface keeps the texts, lines, frames and clips
 * that the tests then look up. The expected positions rest on the fixture's font metrics (height
 * 160, leading 10, average width 80) and the default 10 mm margins, so a change to any of these
 * moves the numbers in most of the layout tests.
 */
#include "print/page_template.h"

#include <gtest/gtest.h>

#include "print_fixture.h"
#include "record/file_commands_stamps.h"

namespace quendo::test {
namespace {

class PageTemplate : public PrintTest {
  protected:
    // The texts a template draws on the board page, joined by "|".
    std::string drawn(const std::string& page_template) {
        // The template is a global setting and stays set after the call. The surface is new each
        // time, so texts of an earlier template cannot mix with this one's.
        print_template[0] = page_template;
        platform::RecordingPrintSurface s;
        // The last argument chooses between printing (true) and the preview (false), which adds a
        // frame and a shift.
        render_print_page(s, 8000, 11000, true);
        return s.joined_texts();
    }
};

// Margins become thousandths of an inch with the fraction cut off: 10 mm is 393.7, so 393, and 25
// mm is 984.25, so 984. The board starts 825 to the right of the left margin.
TEST_F(PageTemplate, LayoutFollowsTheFontMetricsAndTheMarginSettings) {
    struct Case {
        int left_mm, top_mm, spacing, preview;
        int left, board_left, line_advance, first_line;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 393, 1218, 170, 393},   {10, 10, 0, 1, 393, 1218, 170, 413},
        {0, 0, 0, 0, 0, 825, 170, 0},          {0, 0, 0, 1, 0, 825, 170, 20},
        {25, 3, 15, 0, 984, 1809, 229, 118},    // 170 + 59.05 truncated
        {10, 10, -50, 0, 393, 1218, -26, 393},  // lines may overlap
    };
    for (const Case& c : cases) {
        print_left_margin = c.left_mm;
        print_top_margin = c.top_mm;
        // Spacing counts tenths of a millimetre: 15 is 1.5 mm, or 59.05, on top of the 170 of
        // height plus leading. With -50 the sum is 170 - 196.85, cut to -26.
        print_line_spacing = c.spacing;
        const PrintLayout l = compute_print_layout({160, 10, 80}, c.preview != 0);
        SCOPED_TRACE(testing::Message() << c.left_mm << "mm " << c.top_mm << "mm " << c.spacing);
        EXPECT_EQ(l.left, c.left);
        EXPECT_EQ(l.board_left, c.board_left);
        EXPECT_EQ(l.line_advance, c.line_advance);
        EXPECT_EQ(l.first_line, c.first_line);
        // The squares depend on the font alone, so they keep their size in every case.
        EXPECT_EQ(l.square_width, 210);
        EXPECT_EQ(l.square_height, 210);
        EXPECT_EQ(l.preview_offset, c.preview ? 20 : 0);
    }
}

TEST_F(PageTemplate, CodesExpandAsTheTableSays) {
    player_names[1] = "先手太郎";
    player_names[0] = "後手花子";
    kifu_set_header(hdr_kisen, "名人戦");
    kifu_set_header(hdr_hyoudai, "第一局");
    kifu_set_header(hdr_keisai, "新聞");
    kifu_set_header(hdr_work_number, "12");
    kifu_set_header(hdr_length, "17手");
    kifu_set_header(hdr_prize, "賞");
    kifu_set_header(hdr_remarks, "メモ");
    // The user headers lie one after another and the digit codes count from 1, so "%3" reads this
    // one, while "%1" finds an empty header and draws nothing.
    kifu_set_header(hdr_user1 + 2, "三番目");
    struct Case {
        const char* page_template;
        const char* expected;
    };
    // Each code is drawn as a text of its own, so a "|" in the expected string shows where a run
    // of plain text was broken. An unknown code disappears together with its letter, a lone "%" or
    // "&" at the end disappears too, and a quote that is never closed takes the rest of the
    // template with it.
    const Case cases[] = {
        {"A&&B", "A|&B"},
        {"A&xB&Cx", "A|B|x"},
        {"A&", "A"},
        {"A%", "A"},
        {"手数%n手", "手数|0|手"},
        {"%N%B%W", "0|先手太郎|後手花子"},
        {"[%A][%l][%L][%a][%p][%P]", "[|][|][|][|][|][|]"},  // nothing at move 0
        {"100%%", "100|%"},
        {"%f %F", "test.kif| |/records/test.kif"},
        {"%i%U%r", "名人戦|第一局|新聞"},
        {"%/1%/7%/a%/0%/b%/", "12|17手|賞|メモ"},
        {"%3%1", "三番目"},
        {"%q%z%?x", "x"},
        {"a%\"名前\"b", "a|b"},
        {"a%\"unterminated b", "a"},
        {"ａ%/", "ａ"},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.page_template), c.expected) << c.page_template;
}

TEST_F(PageTemplate, MoveCodesFollowTheNotationAndTheMarks) {
    play_all({"+7776FU", "-3334FU", "+8822UM", "-3122GI"});
    // Four moves played: the current move 4 repeats the target of move 3. "%L" always
    // writes the square, "%A" and "%a" add 同 after it; the previous move is written alone.
    notation_style = 2;
    // The bars in the template are plain text and are drawn as well. Between two codes the result
    // therefore has three: the joining bar, the drawn one and another joining bar.
    EXPECT_EQ(drawn("%n|%A|%a|%L|%P|%p"),
              "4|||△２二同銀|||２二同銀|||△２二銀|||▲２二角成|||２二角成");
    notation_style = 3;
    EXPECT_EQ(drawn("%A"), "▽２二同銀");
    // Style 0 adds the square the piece came from in brackets, and 同 takes the place of the target
    // square.
    notation_style = 0;
    EXPECT_EQ(drawn("%A|%P"), "△同　銀(31)|||▲２二角成(88)");
}

TEST_F(PageTemplate, DefaultBoardPageLaysOutFromTheTopMargin) {
    play_all({"+7776FU"});
    kifu_add_comment(1, "一行目\n二行目\n");
    backend.set_wall_clock(1765000000);
    // From 393 the two "%c" lead to 733 for the file name, and the third leads to 903, where "%d"
    // draws the diagram.
    print_template[0] = "印刷：%y %t%c%c%f%c%d&C【第%n手  %A  まで】%c%*";
    render_print_page(surface, 8000, 11000, true);

    const auto* title = surface.find("印刷：");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 393);
    EXPECT_EQ(title->d, 393);
    EXPECT_EQ(title->font.face, "ＭＳ 明朝");
    // The date follows the title on its line; the file name is two lines lower.
    const auto* date = surface.find(date_stamp_text);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->x, 393 + 6 * 80);
    EXPECT_EQ(date->d, 393);
    const auto* file = surface.find("test.kif");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->x, 393);
    EXPECT_EQ(file->d, 393 + 2 * 170);
    // The board's top edge lies h + 52 below the diagram's line.
    ASSERT_FALSE(surface.lines().empty());
    EXPECT_EQ(surface.lines().front().d1, 903 + 160 + 52);
    // The caption is centred over the board: 【第 1 手 ␣␣ ▲７六歩 ␣␣ まで】 is 25 bytes.
    const auto* caption = surface.find("【第");
    ASSERT_TRUE(caption);
    // The middle of the board is 1218 + 105 + 840 = 2163. Each byte moves the start left by a
    // quarter of the font height, half its own width, so 25 bytes give 2163 - 1000 = 1163.
    EXPECT_EQ(caption->x, 1218 + 105 + 4 * 210 - 25 * 160 / 4);
    // "%d" itself moves the drawing position down by 2150, which is why the template has no "%c"
    // between the diagram and the caption.
    EXPECT_EQ(caption->d, 903 + 10 * 215);
    EXPECT_TRUE(surface.find("▲７六歩"));
    // The comment: one line each, from the left margin of the line after the caption.
    const auto* first = surface.find("一行目");
    const auto* second = surface.find("二行目");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->x, 393);
    EXPECT_EQ(first->d, caption->d + 170);
    EXPECT_EQ(second->d, caption->d + 340);
    // Printing neither frames nor shifts; the clip is the page.
    EXPECT_TRUE(surface.frames().empty());
    ASSERT_EQ(surface.clips().size(), 1u);
    // The clip's edges are inclusive, so a page 8000 wide ends at 7999. The clip must also be
    // lifted again once the page is drawn.
    EXPECT_EQ(surface.clips()[0].right, 7999);
    EXPECT_EQ(surface.clips()[0].bottom, 10999);
    EXPECT_FALSE(surface.clip_active());
}

TEST_F(PageTemplate, PreviewFramesThePageAndDrawsTwentyUnitsLower) {
    print_template[0] = "X";
    render_print_page(surface, 826, 1169, false);
    ASSERT_EQ(surface.frames().size(), 1u);
    EXPECT_EQ(surface.frames()[0].top, 20);
    EXPECT_EQ(surface.frames()[0].right, 826);
    // The frame moves down with the page, 1169 + 20 = 1189, and the clip ends one unit above its
    // lower edge.
    EXPECT_EQ(surface.frames()[0].bottom, 1189);
    EXPECT_EQ(surface.clips()[0].top, 20);
    EXPECT_EQ(surface.clips()[0].bottom, 1188);
    EXPECT_EQ(surface.find("X")->d, 413);
}

TEST_F(PageTemplate, CentredTextAtTheEndIsCentredAsBeforeANewLine) {
    auto caption_x = [&](const std::string& page_template) {
        print_template[0] = page_template;
        platform::RecordingPrintSurface s;
        render_print_page(s, 8000, 11000, true);
        const auto* t = s.find("【第");
        return t ? t->x : -1;
    };
    const int at_end = caption_x("&C【第%n手】");
    EXPECT_EQ(at_end, caption_x("&C【第%n手】%cあとの行"));
    // 【第 0 手】 is 9 bytes.
    EXPECT_EQ(at_end, 1218 + 105 + 840 - 9 * 160 / 4);
    // A quoted name and a code that is none count nothing.
    EXPECT_EQ(at_end, caption_x("&C【第%\"x\"%q%n手】"));
}

TEST_F(PageTemplate, CommentEndingInALineBreakLeavesTheNextLineAtTheMargin) {
    play_all({"+7776FU"});
    kifu_add_comment(1, "一\n二\n三\n");
    print_template[0] = "前%*後";
    render_print_page(surface, 8000, 11000, true);
    EXPECT_EQ(surface.joined_texts(), "前|一|二|三|後");
    // The comment's first line continues the current line after 前, whose two bytes take 160; the
    // later ones return to the margin.
    EXPECT_EQ(surface.find("一")->x, 393 + 2 * 80);
    EXPECT_EQ(surface.find("二")->x, 393);
    EXPECT_EQ(surface.find("後")->x, 393);
    // The break that ends the third comment line already opens the fourth line, so 後 needs no "%c"
    // before it.
    EXPECT_EQ(surface.find("後")->d, 393 + 3 * 170);
}

TEST_F(PageTemplate, FontThatCannotBeMadeIsReportedOnceAndTheTextStillDrawn) {
    // This is the face of the default print font, so both texts below need the font that fails.
    surface.failing_faces = {"ＭＳ 明朝"};
    print_template[0] = "一%c二";
    render_print_page(surface, 8000, 11000, true);
    EXPECT_EQ(surface.joined_texts(), "一|二");
    // Two texts on two lines would show two messages if each drawing reported the failure anew.
    int errors = 0;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::message_box && e.text == "フォントエラー")
            ++errors;
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace quendo::test
