// English notation: the board template's codes at the start and after moves, hand lines,
// the record in its three numbering styles, handicap and gote-first records, and the files.
#include <gtest/gtest.h>

#include "program/shell_hooks.h"
#include "record/english.h"
#include "record/kifu_step.h"
#include "record/notation.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

// Sets the template and the record layout before each test, because both are globals that the
// tests below change. In the template %d is the board, %n the number of the move pair, %l the last
// move and %c a line end.
class English : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        english_board_template = "%dup to %n.%l.%c";
        english_record_numbering = 0;
        english_moves_per_line = 8;
    }
};

// The even start as %d writes it: files 9 to 1 from the left, ranks a to i downwards, w or b
// before the piece, and "nothing" for an empty hand.
const char* const kStartBoard =
    "White in hand: nothing\n"
    "  9  8  7  6  5  4  3  2  1\n"
    "+---------------------------+\n"
    "|wL wN wS wG wK wG wS wN wL |a\n"
    "| * wR  *  *  *  *  * wB  * |b\n"
    "|wP wP wP wP wP wP wP wP wP |c\n"
    "| *  *  *  *  *  *  *  *  * |d\n"
    "| *  *  *  *  *  *  *  *  * |e\n"
    "| *  *  *  *  *  *  *  *  * |f\n"
    "|bP bP bP bP bP bP bP bP bP |g\n"
    "| * bB  *  *  *  *  * bR  * |h\n"
    "|bL bN bS bG bK bG bS bN bL |i\n"
    "+---------------------------+\n"
    "Black in hand: nothing\n";

TEST_F(English, BoardTemplateAtTheStartAndAfterGotesFirstMove) {
    // With no move played %n gives 0 and %l nothing, which leaves the two dots of the template
    // side by side.
    EXPECT_EQ(english_board_file_text(), std::string(kStartBoard) + "up to 0..\n");
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    std::string text = english_board_file_text();
    // After two moves the pair number is still 1. The template's own dot is followed by "..P-3d"
    // from %l, which marks a move by gote, so three dots appear. Cutting at "up to" drops the
    // board.
    EXPECT_EQ(text.substr(text.rfind("up to")), "up to 1...P-3d.\n");

    // The clipboard form ends every line in CR LF and adds one more.
    std::string clip;
    clip_english_board_text(clip);
    EXPECT_EQ(clip.substr(clip.size() - 19), "up to 1...P-3d.\r\n\r\n");

    // Codes by case and kind; an unknown code is reported only on the clipboard.
    struct Case {
        // Two moves have been played, so %N counts 2 while %n is the pair 1. %A is the last move
        // and %P or %p the one before it. Gote moved last, so %h gives gote's name and %o sente's.
        // %u adds nothing because its header field is empty.
        const char* tmpl;
        const char* expected;
    } const cases[] = {
        {"%N/%n", "2/1"},
        {"%A|%P|%p", "P-3d|P-7f|P-7f"},
        {"%b-%w", "Sente-Gote"},
        {"%h,%o", "Gote,Sente"},
        {"%i%u%%", "Cup%"},
        {"%r%q", ""},
        {"%", ""},
    };
    player_names[1] = "Sente";
    player_names[0] = "Gote";
    kifu_header[hdr_kisen] = "Cup";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        english_board_template = c.tmpl;
        EXPECT_EQ(english_board_file_text(), c.expected);
    }
    // Has to come before the clipboard call below, which adds the message: the file form dropped
    // %r and %q silently.
    EXPECT_TRUE(backend.messages().empty());
    english_board_template = "%q";
    clip.clear();
    clip_english_board_text(clip);
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0], "%q は、使用できません。");
}

TEST_F(English, HandLinesCountFromRookDownToPawn) {
    ASSERT_EQ(read_kif("後手の持駒：なし\n"
                       "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
                       "+---------------------------+\n"
                       "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
                       "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
                       "+---------------------------+\n"
                       "先手の持駒：角　歩十八　\n"),
              0)
        << kifu_read_error;
    // A count follows the letter only above one, so a bishop and eighteen pawns read "B P18 ",
    // with a blank after each entry.
    english_board_template = "%d";
    std::string text = english_board_file_text();
    EXPECT_NE(text.find("Black in hand: B P18 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("White in hand: nothing\n"), std::string::npos) << text;
    // The %v form marks white's pieces with v and leaves a blank before black's, where %d writes w
    // and b.
    english_board_template = "%v";
    text = english_board_file_text();
    EXPECT_NE(text.find("| *  *  *  * vK  *  *  *  * |a"), std::string::npos) << text;
    EXPECT_NE(text.find("| *  *  *  *  K  *  *  *  * |i"), std::string::npos) << text;
}

// Moves of every kind: captures, promotion and its refusal, drops, a move that needs its
// origin to tell it from another piece of the same kind.
const char* const kMoves[] = {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+0045KA",
                              "-6152KI", "+4534KA", "-4132KI", "+3423UM", "-2223GI"};

TEST_F(English, RecordInEachNumberingStyle) {
    // The sixth move needs its origin, G6a-5b, because the gold on 4a could reach 5b too. The
    // eighth is plain G-3b: the other gold, by then on 5b, is too far from 3b.
    for (const char* m : kMoves) ASSERT_EQ(play(m), 0) << m;
    // The comment ends the line after move 4 and the column count starts afresh. With three
    // columns Sx2b therefore stands alone, and B*4e opens a full line of three.
    kifu_add_comment(4, "silver back\n");
    player_names[1] = "Hanako";
    // The text must hold the whole record, not just the moves up to the current position.
    kifu_go_to_start();

    struct Case {
        // 0 numbers pairs of moves, 1 numbers single moves and 2 writes no numbers.
        int numbering;
        // Counts single moves in the paired style too: 8 columns are four pairs, so the last three
        // pairs fit on one line.
        int columns;
        const char* moves;
    } const cases[] = {
        {0, 8,
         "  1.P-7f   P-3d     2.Bx2b+  Sx2b   \n"
         "*silver back\n"
         "  3.B*4e   G6a-5b   4.Bx3d   G-3b     5.Bx2c+  Sx2c   \n"},
        {1, 4,
         "  1.P-7f    2.P-3d    3.Bx2b+   4.Sx2b\n"
         "*silver back\n"
         "  5.B*4e    6.G6a-5b  7.Bx3d    8.G-3b\n"
         "  9.Bx2c+  10.Sx2c \n"},
        {2, 3,
         "P-7f    P-3d    Bx2b+\n"
         "Sx2b \n"
         "*silver back\n"
         "B*4e    G6a-5b  Bx3d\n"
         "G-3b    Bx2c+   Sx2c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbering);
        english_record_numbering = c.numbering;
        english_moves_per_line = c.columns;
        // Only sente has a name, so there is no line for White.
        EXPECT_EQ(english_record_text(), std::string("Black: Hanako\n\n") + c.moves + "\n");
    }
}

TEST_F(English, HandicapAndGoteFirstRecords) {
    // In a handicap game gote moves first. Black's place in pair 1 is filled with "...", and
    // sente's reply opens pair 2.
    ASSERT_EQ(read_kif("手合割：角落ち\n   1 ３四歩(33)\n   2 ７六歩(77)\n"), 0) << kifu_read_error;
    std::string text = english_record_text();
    // Searching backwards from position 0 can match only at the very beginning, so this tests how
    // the text starts. The handicap name is padded to eight characters, two blanks after "Bishop"
    // and three after "Other".
    EXPECT_EQ(text.rfind("Handicap: Bishop  \n\n", 0), 0u) << text;
    EXPECT_NE(text.find("  1. ...   P-3d     2.P-7f   \n"), std::string::npos) << text;

    // A custom start writes its diagram and whose move it is.
    ASSERT_EQ(read_kif("後手の持駒：なし\n"
                       "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
                       "+---------------------------+\n"
                       "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
                       "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n+---------------------------+\n"
                       "先手の持駒：なし\n後手番\n   1 ５二玉(51)\n"),
              0)
        << kifu_read_error;
    text = english_record_text();
    // A position of its own is a handicap game of the kind "Other": sente's opponent moving
    // first is then the rule, and no side line is written.
    EXPECT_EQ(text.rfind("Handicap: Other   \nWhite in hand: nothing\n", 0), 0u) << text;
    EXPECT_NE(text.find("| *  *  *  * wK  *  *  *  * |a"), std::string::npos) << text;
    EXPECT_EQ(text.find("to Move"), std::string::npos) << text;
    EXPECT_NE(text.find("  1. ...   K-5b   \n"), std::string::npos) << text;
}

TEST_F(English, FilesGoThroughTheSaveHooks) {
    install_english_hooks();
    // Stops the test here if a hook is not set, before the calls below go through it.
    ASSERT_TRUE(shell_hooks.write_english_record && shell_hooks.write_english_board);
    ASSERT_EQ(play("+7776FU"), 0);
    std::string dir = make_temp_dir();
    ASSERT_EQ(shell_hooks.write_english_record(dir + "a.gam"), 0);
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "a.gam", bytes));
    // There are no names or handicap, so the text opens with the empty line that ends the heading.
    // Line ends become CR LF in the file.
    EXPECT_EQ(bytes, "\r\n  1.P-7f   \r\n\r\n");
    ASSERT_EQ(shell_hooks.write_english_board(dir + "b.txt"), 0);
    ASSERT_TRUE(files::read_all(dir + "b.txt", bytes));
    // The last 15 characters hold a single CR LF: unlike the clipboard form, the file gets no
    // extra line end.
    EXPECT_EQ(bytes.substr(bytes.size() - 15), "up to 1.P-7f.\r\n");
    // The folder does not exist, so the write must fail and be reported as 1.
    EXPECT_EQ(shell_hooks.write_english_board(dir + "missing/b.txt"), 1);
}

}  // namespace
}  // namespace quendo::test
