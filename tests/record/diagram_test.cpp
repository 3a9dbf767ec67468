// Board diagrams: the template codes as a table of cases, the two board forms, the side-to-move
// line and the board file on disk.
#include <gtest/gtest.h>

#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/diagram.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A board file of kings only with the hands given.
std::string kings_and_hands(const std::string& gote_hand, const std::string& sente_hand) {
    std::string text = "後手の持駒：" + gote_hand + "\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
    text += "+---------------------------+\n";
    const char* const ranks[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (int r = 0; r < 9; ++r) {
        std::string row = r == 0   ? "| ・ ・ ・ ・v玉 ・ ・ ・ ・|"
                          : r == 8 ? "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|"
                                   : "| ・ ・ ・ ・ ・ ・ ・ ・ ・|";
        text += row + ranks[r] + "\n";
    }
    text += "+---------------------------+\n先手の持駒：" + sente_hand + "\n";
    return text;
}

class DiagramTest : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        notation_style = 2;
        gaiji_in_files = gaiji_in_clipboard = 0;
        gaiji_first_code = 0xF0BE;
        gaiji_sente_pieces = 1;
        record_name = "対局";
        record_folder = "/棋譜/";
        program_folder = make_temp_dir();
    }
    // After 1.７六歩 2.３四歩, with names, two header fields and a comment on move 2.
    void two_moves() {
        player_names[1] = "先手太郎";
        player_names[0] = "後手花子";
        kifu_set_header(hdr_kisen, "名人戦");
        kifu_set_header(hdr_place, "将棋会館");
        kifu_set_header(hdr_user1, "鍵一");
        ASSERT_EQ(play("+7776FU"), 0);
        ASSERT_EQ(play("-3334FU"), 0);
        kifu_add_comment(2, "良い手\n");
    }
    std::string expand(const std::string& tmpl) {
        diagram_template = tmpl;
        return diagram_template_file_text(0);
    }
};

TEST_F(DiagramTest, TemplateCodesOfTheBoardFile) {
    two_moves();
    date_stamp_text = "2026/12/14(月)";
    time_stamp_text = "19:31:34";
    struct Case {
        const char* tmpl;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"手数＝%n", "手数＝2"},
        {"%a|%l|%A|%L", "３四歩|３四歩|△３四歩|△３四歩"},
        {"%p|%P", "７六歩|▲７六歩"},
        {"%b|%w|%h|%o", "先手太郎|後手花子|後手花子|先手太郎"},
        {"%B%W", "先手太郎後手花子"},  // letters without a marked form ignore case
        {"%i|%u|%g|%1", "名人戦|||鍵一"},
        {"%y %t", "2026/12/14(月) 19:31:34"},
        {"%f|%F", "対局|/棋譜/対局"},
        {"a%cb", "a\nb"},
        {"%%%{", "%{"},
        {"[%x%9%手]", "[]"},  // unknown codes yield nothing in a file, whole characters
        {"end%", "end"},      // a lone "%" at the end ends the expansion
        {"%*", "*良い手\n"},
        {"%\"missing.txt", ""},  // an include without its closing quote reads nothing
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.tmpl), c.expected) << c.tmpl;
    EXPECT_TRUE(backend.messages().empty());

    notation_style = 0;
    EXPECT_EQ(expand("%a|%A|%p"), "３四歩(33)|△３四歩(33)|７六歩(77)");
    notation_style = 3;
    EXPECT_EQ(expand("%A"), "▽３四歩");
}

TEST_F(DiagramTest, MovesAtTheStartAndAfterOneMove) {
    EXPECT_EQ(expand("[%a%A%p%P]"), "[]");
    ASSERT_EQ(play("+7776FU"), 0);
    EXPECT_EQ(expand("[%A%p]"), "[▲７六歩]");
}

TEST_F(DiagramTest, ClipboardFormRefusesCodesOfTheFileAndNamesThePlace) {
    two_moves();
    diagram_template = "%h%o%{%x";
    std::string text;
    clip_diagram_template(0, text);
    EXPECT_EQ(text, "将棋会館\r\n");
    EXPECT_EQ(backend.messages(),
              (std::vector<std::string>{"%o は、使用できません。", "%{ は、使用できません。",
                                        "%x は、使用できません。"}));
    EXPECT_EQ(backend.events()[0].caption, "盤面書式エラー");
}

TEST_F(DiagramTest, IncludedFileAndItsErrors) {
    ASSERT_TRUE(files::write_atomic(program_folder + "head.txt", codec::to_cp932("見出し\r\n")));
    EXPECT_EQ(expand("<%\"head.txt\">"), "<見出し\n>");
    std::string clip;
    diagram_template = "%\"head.txt\"";
    clip_diagram_template(0, clip);
    EXPECT_EQ(clip, "見出し\r\n\r\n");
    EXPECT_EQ(expand("%\"none.txt\"after"), "after");
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(
        backend.messages()[0].rfind("ファイル(" + program_folder + "none.txt)が読めません。", 0),
        0u);
    EXPECT_EQ(expand("%\"" + std::string(600, 'n') + "\""), std::string(88, 'n') + "\"");
    EXPECT_EQ(backend.messages().back(), "ファイル名の指定が正しくありません。");
}

TEST_F(DiagramTest, SingleByteBoardReadsBackAsTheSamePosition) {
    const std::string text = kings_and_hands("なし", "角　歩十二　");
    ASSERT_EQ(read_kif(text), 0) << kifu_read_error;
    teai = 0;  // kings alone classify as "other"; the words follow the handicap code
    EXPECT_EQ(expand("%d"), text);
    // Names add their lines above and below; a handicap game says 上手 and 下手.
    player_names[0] = "乙";
    player_names[1] = "甲";
    teai = 1;
    std::vector<std::string> lines = lines_of(expand("%d"));
    EXPECT_EQ(lines[0], "上手：乙");
    EXPECT_EQ(lines[1], "上手の持駒：なし");
    EXPECT_EQ(lines[14], "下手：甲");
    EXPECT_EQ(lines[15], "下手の持駒：角　歩十二　");
}

TEST_F(DiagramTest, SideToMoveLine) {
    struct Case {
        int teai;
        int side;
        const char* line;
    };
    const Case cases[] = {
        {0, sente, ""}, {0, gote, "後手番"}, {1, sente, "下手番"}, {1, gote, "上手番"}};
    for (const Case& c : cases) {
        teai = c.teai;
        teban = c.side;
        EXPECT_EQ(diagram_side_to_move_line(), c.line) << c.teai << " " << c.side;
    }
}

// The file: the template, then the side-to-move line; an empty template leaves only that.
TEST_F(DiagramTest, BoardFileOnDisk) {
    const std::string dir = make_temp_dir();
    diagram_template = "";
    ASSERT_EQ(write_diagram_file(dir + "a.bod", 0), 0);
    EXPECT_EQ(read_cp932_file(dir + "a.bod"), "");
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(write_diagram_file(dir + "a.bod", 0), 0);
    EXPECT_EQ(read_cp932_file(dir + "a.bod"), "後手番\r\n");
    diagram_template = "%d手数＝%n%c";
    ASSERT_EQ(write_diagram_file(dir + "b.bod", 0), 0);
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "b.bod", bytes));
    // The file reads back as the same position with gote to move.
    ASSERT_EQ(kifu_read_file(dir + "b.bod"), 0) << kifu_read_error;
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(ply_board[0][76], (sente | kind_pawn));
    EXPECT_EQ(write_diagram_file(dir + "missing/c.bod", 0), 1);
}

TEST_F(DiagramTest, GaijiMarginsHoldTheHands) {
    ASSERT_EQ(read_kif(kings_and_hands("歩十八", "なし")), 0) << kifu_read_error;
    std::vector<std::string> lines;
    std::string board;
    write_diagram_board_gaiji(board);
    lines = lines_of(board);
    auto row = [&](int rank) { return lines[static_cast<std::size_t>(2 * rank)]; };
    const std::string gote_pawn = cp932_char(0xF0BF);
    EXPECT_EQ(row(7).substr(0, 9), cp932_char(0xF0B3 + 8) + cp932_char(0xF0B3 + 10) + gote_pawn);
    EXPECT_EQ(row(8).substr(0, 7), "    " + cp932_char(0xF0A6));
    EXPECT_EQ(row(1).substr(0, 9), "      " + cp932_char(0x84AB));
    // Sente's empty hand: the mark, then な and し.
    EXPECT_EQ(row(2).substr(row(2).size() - 4), " " + cp932_char(0xF0A7));
    EXPECT_EQ(row(3).substr(row(3).size() - 4), " な");
    EXPECT_EQ(row(4).substr(row(4).size() - 4), " し");
    // The kings: gote's always gaiji, sente's by 先手外字.
    EXPECT_NE(row(1).find(cp932_char(0xF0BE + 31)), std::string::npos);
    EXPECT_NE(row(9).find(cp932_char(0xF0BE + 30)), std::string::npos);
    gaiji_sente_pieces = 0;
    board.clear();
    write_diagram_board_gaiji(board);
    EXPECT_NE(lines_of(board)[18].find("玉"), std::string::npos);

    ASSERT_EQ(read_kif(kings_and_hands("なし", "飛　金二　歩十八　")), 0) << kifu_read_error;
    board.clear();
    write_diagram_board_gaiji(board);
    lines = lines_of(board);
    EXPECT_EQ(row(6).substr(0, 7), "    " + cp932_char(0xF0B3));
    EXPECT_EQ(row(7).substr(0, 7), "    " + cp932_char(0xF0B2));
    EXPECT_EQ(row(3).substr(row(3).size() - 4), " 飛");
    EXPECT_EQ(row(4).substr(row(4).size() - 7), " 金二");
    EXPECT_EQ(row(5).substr(row(5).size() - 10), " 歩十八");
    EXPECT_EQ(lines.size(), 21u);  // 20 lines and the empty text after the last line end
}

}  // namespace
}  // namespace quendo::test
