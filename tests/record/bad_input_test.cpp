// Broken and hostile files: each gets a defined result, and ply 0 is the start position of
// what was read, never a half-made position.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "record/csa_reader.h"
#include "record/record_dump.h"
#include "record/record_files.h"
#include "record_fixture.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

class BadInput : public RecordTest {
  protected:
    // Ply 0 holds the record's start position and the record stands at its start node.
    void expect_at_start() {
        EXPECT_EQ(cur_move_no, 0);
        EXPECT_EQ(kifu_current, kifu_start_node());
        for (int s = 11; s <= 99; ++s) {
            if (is_board_square(s)) {
                EXPECT_EQ(ply_board[0][s], start_position.board[s]) << s;
            }
        }
        EXPECT_EQ(compare_hands(), 0);
    }
    static int compare_hands() {
        int counts[256] = {};
        for (int s = first_hand_slot; s < hand_end[0]; ++s) ++counts[ply_board[0][s]];
        for (int s = first_hand_slot; s < start_position.hand_end; ++s)
            --counts[start_position.board[s]];
        for (int c = 1; c < 256; ++c)
            if (counts[c]) return c;
        return 0;
    }
};

const char* const kStart = "   1 ７六歩(77)   ( 0:00/00:00:00)\n";

TEST_F(BadInput, KifSyntaxErrorsStopWithTheMoveNamed) {
    struct Case {
        const char* what;
        std::string text;
        int result;
        int moves;  // moves kept from before the error
    } cases[] = {
        {"40 pawns in hand",
         "先手の持駒：歩十八\n後手の持駒：歩十八\n持駒：歩四\n| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n", 1,
         0},
        {"同 as the first move", "   1 同　歩(77)   ( 0:00/00:00:00)\n", 1, 0},
        {"同 after a result", "▲７六歩\n変化：1手\n▲同歩\n", 1, 1},
        {"origin (10)", std::string(kStart) + "   2 ３四歩(10)   ( 0:00/00:00:00)\n", 1, 1},
        {"origin (50)", std::string(kStart) + "   2 ３四歩(50)   ( 0:00/00:00:00)\n", 1, 1},
        {"empty origin", std::string(kStart) + "   2 ３四歩(35)   ( 0:00/00:00:00)\n", 1, 1},
        {"enemy origin", std::string(kStart) + "   2 ７五歩(76)   ( 0:00/00:00:00)\n", 1, 1},
        {"wrong kind on the origin", "   1 ７六銀(77)   ( 0:00/00:00:00)\n", 1, 0},
        {"rank 十", "   1 ７十歩(77)   ( 0:00/00:00:00)\n", 1, 0},
        {"unknown handicap without a diagram", "手合割：左香落ち\n" + std::string(kStart), 1, 0},
        {"a drop of a piece not in hand", "▲５五角打\n", 1, 0},
        {"promoting a gold", "   1 ５八金成(49)   ( 0:00/00:00:00)\n", 1, 0},
        {"a gap in the move numbers",
         std::string(kStart) + "   5 ３四歩(33)   ( 0:00/00:00:00)\n" +
             "   6 ２六歩(27)   ( 0:00/00:00:00)\n",
         1, 1},
        {"a move number repeated",
         std::string(kStart) + "   2 ３四歩(33)   ( 0:00/00:00:00)\n" +
             "   2 ８四歩(83)   ( 0:00/00:00:00)\n",
         1, 2},
    };
    // The rule-check setting decides only about rule breaks, never about these.
    for (int checking : {1, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checking ? "" : ", no rule check"));
            reset_record_world();
            rule_check = checking;
            EXPECT_EQ(read_kif(c.text), c.result);
            EXPECT_FALSE(kifu_read_error.empty());
            expect_at_start();
            int moves = 0;
            for (const kifu_node* x = kifu_start_node()->child; x; x = x->child) ++moves;
            EXPECT_EQ(moves, c.moves);
        }
    }
    reset_record_world();
    read_kif("   1 同　歩(77)   ( 0:00/00:00:00)\n");
    EXPECT_EQ(kifu_read_error, "1手目:\"同　歩(77)\"");
    // A gap names the line where the numbers stop following on; one number too many is a
    // known slip and is read as the next move.
    reset_record_world();
    read_kif(std::string(kStart) + "   5 ３四歩(33)   ( 0:00/00:00:00)\n");
    EXPECT_EQ(
        kifu_read_error,
        "5手目:\"5 ３四歩(33)   ( 0:00/00:00:00)\"\n手数が続いていません（2手目のはずです）。");
    reset_record_world();
    EXPECT_EQ(read_kif(std::string(kStart) + "   3 ３四歩(33)   ( 0:00/00:00:00)\n"), 0);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n-3334FU\n");
}

TEST_F(BadInput, RuleBreaksAreKeptWithOneWarning) {
    // Rule breaks a real record may hold (two pawns in a file, rooks jumping over pieces):
    // with the rule check on every move is kept, and the whole reading says them in one box
    // that counts them and quotes the first.
    struct Case {
        const char* what;
        bool csa;
        std::string text;
        int moves;
        int breaks;
    } cases[] = {
        {"one pawn dropped on a pawn's file", false,
         "▲７六歩 △３四歩 ▲７五歩 △７四歩 ▲同歩 △８四歩 ▲７七歩打\n", 7, 1},
        {"four rook jumps", false,
         "   1 ２四飛(28)\n   2 ８六飛(82)\n   3 ２一飛(24)\n   4 ８九飛(86)\n", 4, 4},
        {"four rook jumps in CSA", true, "PI\n+\n+2824HI\n-8286HI\n+2421HI\n-8689HI\n", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_record_world();
        backend.clear();
        const int r = c.csa ? kifu_read_csa_text(c.text) : read_kif(c.text);
        ASSERT_EQ(r, 0) << kifu_read_error;
        EXPECT_EQ(cur_move_no, 0);
        ASSERT_EQ(backend.messages().size(), 1u);
        const std::string box = backend.messages()[0];
        EXPECT_NE(box.find("警告：ルールエラー："), std::string::npos) << box;
        if (c.breaks > 1) {
            EXPECT_EQ(
                box.rfind("警告のある指し手が" + std::to_string(c.breaks) + "手あります。", 0), 0u)
                << box;
            EXPECT_NE(box.find(" 1手目 "), std::string::npos) << box;
        }
        int moves = 0;
        for (const kifu_node* x = kifu_start_node()->child; x; x = x->child) ++moves;
        EXPECT_EQ(moves, c.moves);
    }
}

TEST_F(BadInput, LateSetupLinesChangeNothing) {
    std::string text = std::string(kStart) +
                       "| ・ ・ ・ ・ ・ ・ ・ ・ ・|一\n先手の持駒：飛\n手合割：角落ち\n後手番\n"
                       "   2 ３四歩(33)   ( 0:00/00:00:00)\n";
    ASSERT_EQ(read_kif(text), 0) << kifu_read_error;
    EXPECT_EQ(teai, 0);
    EXPECT_EQ(custom_start_flag, 0);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n-3334FU\n");
    expect_at_start();
    EXPECT_EQ(ply_board[0][22], gote | 6);
}

TEST_F(BadInput, AFullPoolStopsTheReadingWithWhatFitted) {
    kifu_alloc_pool_sized(3);  // the start node and two moves
    EXPECT_EQ(read_kif("▲７六歩 △３四歩 ▲２六歩 △８四歩\n"), -2);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n-3334FU\n");
    expect_at_start();
    kifu_alloc_pool_sized(3);
    EXPECT_EQ(kifu_read_csa_text("PI\n+\n+7776FU\n-3334FU\n+2726FU\n"), -2);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n-3334FU\n");
    expect_at_start();
}

TEST_F(BadInput, CarriageReturnsEndLines) {
    // Files that went through two line-end conversions (CR CR LF), and files with lone CRs:
    // a CR always ends a line and is never part of a value.
    for (const char* end : {"\r\r\n", "\r"}) {
        SCOPED_TRACE(end == std::string("\r") ? "CR" : "CR CR LF");
        reset_record_world();
        std::string kif = std::string("開始日時：2022/01/01") + end + "*前" + end +
                          "   1 ７六歩(77)   ( 0:01/00:00:01)" + end;
        ASSERT_EQ(kifu_read_text(codec::to_cp932(kif)), 0) << kifu_read_error;
        EXPECT_EQ(kifu_header[hdr_start_time], "2022/01/01");
        ASSERT_NE(kifu_comment_at(0), nullptr);
        EXPECT_EQ(*kifu_comment_at(0), "前\n");
        EXPECT_EQ(record_main_line_csa(), "+7776FU,T1\n");

        reset_record_world();
        std::string csa = std::string("PI") + end + "-" + end + "-3334FU" + end + "%TORYO" + end;
        ASSERT_EQ(kifu_read_csa_text(csa), 0) << kifu_read_error;
        EXPECT_EQ(start_position.side_to_move, gote);
        EXPECT_EQ(record_main_line_csa(), "-3334FU\n%TORYO\n");
    }
    // A header value cut in the middle of a run of CRs keeps no CR either.
    reset_record_world();
    ASSERT_EQ(kifu_read_text("\x8aJ\x8en\x93\xfa\x8e\x9e\x81\x46"
                             "20\r\r\r\r9\n"),
              0);
    EXPECT_EQ(kifu_header[hdr_start_time], "20");
}

TEST_F(BadInput, LongLinesBinaryAndUtf8Files) {
    // A 20000-byte line is read whole (and here means nothing).
    EXPECT_EQ(read_kif(std::string(20000, 'x') + "\n" + kStart), 0);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n");
    // A line beyond the cap loses its tail; the tail is never a line of its own.
    reset_record_world();
    EXPECT_EQ(read_kif(std::string(70000, 'x') + kStart), 0);
    EXPECT_EQ(record_main_line_csa(), "");
    expect_at_start();

    // A CSA line of thousands of comma-separated statements is read without deepening the
    // stack for each one.
    reset_record_world();
    std::string statements;
    for (int i = 0; i < 30000; ++i) statements += "T5,";
    EXPECT_EQ(kifu_read_csa_text("PI\n+\n+7776FU\n" + statements + "\n-3334FU\n"), 0);
    EXPECT_EQ(record_main_line_csa(), "+7776FU,T5\n-3334FU,T0\n");

    // Binary garbage: some defined result, ply 0 at the start of what was read.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        reset_record_world();
        std::string bytes;
        for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>(random()));
        int r = kifu_read_text(bytes);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        expect_at_start();
        reset_record_world();
        r = kifu_read_csa_text(bytes);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        expect_at_start();
    }

    // A record saved in UTF-8 is not CP932: whatever is read, nothing breaks.
    reset_record_world();
    std::string utf8 =
        "手合割：平手\n" + std::string(kStart) + "   2 ３四歩(33)   ( 0:00/00:00:00)\n";
    int r = kifu_read_text(utf8);
    EXPECT_TRUE(r == 0 || r == 1);
    expect_at_start();
}

// A device, a FIFO with no writer and a file past the cap are refused before reading, by
// both readers, with a message that says why; the record in memory stays as it was.
TEST_F(BadInput, DevicesFifosAndHugeFilesAreRefusedUnread) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::mkfifo((dir + "pipe.kif").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir + "pipe.csa").c_str(), 0600), 0);
    {
        std::FILE* f = std::fopen((dir + "huge.kif").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::filesystem::resize_file(dir + "huge.kif", kifu_max_file_bytes + 1);
    std::filesystem::copy_file(dir + "huge.kif", dir + "huge.csa");
    ASSERT_EQ(read_kif(kStart), 0);
    const int moves_before = kifu_length();

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "通常のファイルではありません。"},
        {dir + "pipe.kif", "通常のファイルではありません。"},
        {dir + "pipe.csa", "通常のファイルではありません。"},
        {dir + "huge.kif", "ファイルが大きすぎます。"},
        {dir + "huge.csa", "ファイルが大きすぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        kifu_read_error.clear();
        const int r =
            file_extension(c.path) == "csa" ? kifu_read_csa(c.path) : kifu_read_file(c.path);
        EXPECT_EQ(r, -4);
        const std::string message = kifu_read_message(r, c.path);
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(kifu_length(), moves_before);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quendo::test
