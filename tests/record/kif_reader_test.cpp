/*
 * Feeds KIF and KI2 text to read_kif and compares what it builds with hand-written expectations.
 * The reader works on global state, so a test that reads more than once calls reset_record_world
 * before the next text; otherwise moves or header values of the previous case could leak in.
 * read_kif must return 0, and most checks print kifu_read_error when it does not. Moves are then
 * read back as CSA text, from the node tree or from record_dump, while header and diagram tests
 * look at kifu_header, ply_board and the hand slots.
 */
#include "record/kif_reader.h"

#include <gtest/gtest.h>

#include "record/bookmarks.h"
#include "record/record_dump.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class KifReader : public RecordTest {};

// Ends with a bishop promoting on 22, so a fourth move written with 同 has to resolve to 22. Tests
// append that move to this text.
const char* const kOpening =
    "手合割：平手\n"
    "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
    "   2 ３四歩(33)   ( 0:01/00:00:01)\n"
    "   3 ２二角成(88)   ( 0:01/00:00:02)\n";

TEST_F(KifReader, DouVariantsReadThePreviousTarget) {
    // The separators are a full-width space, one ASCII space, nothing, and two ASCII spaces.
    for (const char* dou : {"同　銀(31)", "同 銀(31)", "同銀(31)", "同  銀(31)"}) {
        SCOPED_TRACE(dou);
        reset_record_world();
        std::string text =
            std::string(kOpening).append("   4 ").append(dou).append("   ( 0:01/00:00:02)\n");
        ASSERT_EQ(read_kif(text), 0) << kifu_read_error;
        // The fourth line shows 同 resolved to the target of move 3: the silver goes from 31 to 22.
        // T1 is the move's own time, not the running total of 2 seconds after the slash.
        EXPECT_EQ(record_main_line_csa(), "+7776FU,T1\n-3334FU,T1\n+8822UM,T1\n-3122GI,T1\n");
    }
}

// The expected text also fixes how times come out: a move with no time, or with 0:00, has no T
// part, while 0:02 gives T2. A drop has 00 as its origin, as in +0055KA.
TEST_F(KifReader, MoveTextForms) {
    struct Case {
        const char* what;
        const char* lines;
        const char* moves;
    } cases[] = {
        {"target before 同",
         "▲７六歩 △３四歩 ▲２六歩 △８四歩 ▲２五歩 △８五歩 ▲２四歩 △同歩 ▲２四同飛",
         "+7776FU\n-3334FU\n+2726FU\n-8384FU\n+2625FU\n-8485FU\n+2524FU\n-2324FU\n+2824HI\n"},
        {"single-byte digits", "1 76歩\n2 34歩\n3 2六歩", "+7776FU\n-3334FU\n+2726FU\n"},
        {"合 is a drop", "▲７六歩 △３四歩 ▲２二角成 △同銀 ▲５五角合",
         "+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0055KA\n"},
        {"drop found without 打", "▲７六歩 △３四歩 ▲２二角成 △同銀 ▲４五角",
         "+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0045KA\n"},
        {"a line number one above is the next move",
         "   1 ７六歩(77)   ( 0:00/00:00:00)\n   3 ３四歩(33)   ( 0:00/00:00:00)",
         "+7776FU\n-3334FU\n"},
        {"numbers of any width", "1 ７六歩(77) (0:02/0:00:02)\n0002 ３四歩(33) (0:03/0:00:03)",
         "+7776FU,T2\n-3334FU,T3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_record_world();
        // The cases leave off the final line end, so it is added here.
        ASSERT_EQ(read_kif(std::string(c.lines) + "\n"), 0) << kifu_read_error;
        EXPECT_EQ(record_main_line_csa(), c.moves);
    }
}

// Sente's right is the side of the lower files. With golds on 49 and 69, 右 therefore means 49 and
// 左 means 69; with silvers on 48 and 68 going to 57, 右 means 48.
TEST_F(KifReader, Ki2RelativeWordsFindTheirOrigin) {
    // Two golds can reach 58 after the moves: 右 and 左 pick the right one, and 寄 and 直 the
    // sideways and straight moves of the silvers.
    struct Case {
        const char* moves;
        const char* last;
    } cases[] = {
        {"▲５八金右", "+4958KI\n"},
        {"▲５八金左", "+6958KI\n"},
        {"▲５八金右 △３四歩 ▲６八金寄", "+5868KI\n"},
        {"▲５八金右 △３四歩 ▲６八金直", "+6968KI\n"},
        {"▲５六歩 △３四歩 ▲４八銀 △４四歩 ▲６八銀 △５四歩 ▲５七銀右", "+4857GI\n"},
        {"▲５六歩 △３四歩 ▲４八銀 △４四歩 ▲６八銀 △５四歩 ▲５七銀左", "+6857GI\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        reset_record_world();
        ASSERT_EQ(read_kif(std::string(c.moves) + "\n"), 0) << kifu_read_error;
        std::string all = record_main_line_csa();
        // A CSA move without a time takes 8 bytes: the sign, four digits, two letters and the line
        // end. The last 8 bytes are thus the move under test, whatever was played before it.
        EXPECT_EQ(all.substr(all.size() - 8), c.last);
    }
}

TEST_F(KifReader, ExplicitOriginWinsOverTheRelativeSearch) {
    // Silvers on 34 and 12 (after 1 move) can both reach 23; (34) names the one that moves,
    // and 不成 keeps it unpromoted.
    std::string text =
        "後手の持駒：なし\n"
        "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ 銀|二\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
        "| ・ ・ ・ ・ ・ ・ 銀 ・ ・|四\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
        "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
        "先手の持駒：なし\n"
        "   1 ２三銀不成(34)   ( 0:00/00:00:00)\n";
    ASSERT_EQ(read_kif(text), 0) << kifu_read_error;
    EXPECT_EQ(record_main_line_csa(), "+3423GI\n");
    // The CSA text shows just that the piece is still a silver. Bit 0x40 of the flags is what
    // records that 不成 was written.
    EXPECT_EQ(kifu_start_node()->child->flags & 0x40, 0x40);
}

TEST_F(KifReader, Ki2MoveWithoutPromotionWordIntoTheZone) {
    // With the rule check on, a move that may promote and names neither 成 nor 不成 is
    // reported; a pawn, bishop or rook promotes, any other piece stays as it is. Without the
    // rule check the text is taken as written.
    std::string diagram =
        "後手の持駒：なし\n"
        "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
        "| ・ ・ ・ ・ 歩 銀 ・ ・ ・|四\n";
    // Ranks 5 to 8 are written without the closing rank character, which the reader must accept;
    // rank 9 follows with its king on 59.
    for (int i = 5; i <= 8; ++i) diagram += "| ・ ・ ・ ・ ・ ・ ・ ・ ・|\n";
    diagram += "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n先手の持駒：なし\n";
    struct Case {
        int checking;
        const char* moves;
        const char* expected;
        // The number of moves the message box must report; 0 means that no box may appear. In the
        // first case the pawn to 53 and the silver to 33 both leave the choice open, which gives
        // 2.
        std::size_t warnings;
    } cases[] = {
        {1, "▲５三歩 △６一玉 ▲３三銀", "+5453TO\n-5161OU\n+4433GI\n", 2},
        {1, "▲５三歩不成 △６一玉 ▲３三銀成", "+5453FU\n-5161OU\n+4433NG\n", 0},
        {0, "▲５三歩 △６一玉 ▲３三銀", "+5453FU\n-5161OU\n+4433GI\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        reset_record_world();
        // Messages pile up in the backend across cases, so they are dropped here; the check below
        // wants exactly one.
        backend.clear();
        // Has to be set before read_kif, because the same move text gives +5453TO with the check
        // on and +5453FU with it off.
        rule_check = c.checking;
        ASSERT_EQ(read_kif(diagram + c.moves + "\n"), 0) << kifu_read_error;
        EXPECT_EQ(record_main_line_csa(), c.expected);
        // Both unsaid promotions are counted in one box that quotes the first.
        if (c.warnings == 0) {
            EXPECT_TRUE(backend.messages().empty());
        } else {
            ASSERT_EQ(backend.messages().size(), 1u);
            const std::string box = backend.messages()[0];
            EXPECT_NE(box.find(std::to_string(c.warnings) + "手あります"), std::string::npos);
            EXPECT_NE(box.find("警告：1手目 成・不成指定なし"), std::string::npos) << box;
        }
    }
}

// 変化：2手 goes back to the position before move 2, so 84歩 becomes an alternative to 34歩. The まで line
// adds no second result, since 投了 has already stored one at move 4.
TEST_F(KifReader, VariationsCommentsBookmarksAndResults) {
    std::string text =
        "*開始局面のコメント\n"
        "&開始\n"
        "手数----指手---------消費時間--\n"
        "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
        "*一手目\n"
        "   2 ３四歩(33)   ( 0:02/00:00:02)+\n"
        "&二手目\n"
        "   3 ２六歩(27)   ( 0:03/00:00:04)\n"
        "   4 投了   ( 0:04/00:00:06)\n"
        "まで3手で先手の勝ち\n"
        "\n"
        "変化：2手\n"
        "   2 ８四歩(83)   ( 0:05/00:00:05)\n"
        "   3 ２六歩(27)   ( 0:06/00:00:07)\n";
    ASSERT_EQ(read_kif(text), 0) << kifu_read_error;
    // Starts at the line of move 0, leaving out whatever the dump prints before it. Main-line
    // moves have a dash in the second column, and both moves of the variation have 2:2.
    EXPECT_EQ(record_dump().substr(record_dump().find("0 - start")),
              "0 - start T0 comment:\"開始局面のコメント\\n\" bookmark:\"開始\"\n"
              "1 - +7776FU T1 comment:\"一手目\\n\"\n"
              "2 - -3334FU T2 bookmark:\"二手目\"\n"
              "3 - +2726FU T3\n"
              "4 - %TORYO T4\n"
              "2 2:2 -8384FU T5\n"
              "3 2:2 +2726FU T6\n"
              "result: 0\n");
    EXPECT_EQ(kifu_branching, 1);
}

// A closing まで line must add a result node when the moves themselves end without one.
TEST_F(KifReader, MadeLinesAddResults) {
    struct Case {
        const char* line;
        int code;
    } cases[] = {
        {"まで2手で先手の勝ち", kifu_resign},
        {"まで2手で時間切れにより先手の勝ち", kifu_time_loss},
        {"まで2手で入玉勝ち", kifu_entering_king_win},
        {"まで2手で先手の入玉勝ち", kifu_entering_king_win},
        {"まで2手で千日手", kifu_sennichite},
        {"まで2手で中断", kifu_interrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        reset_record_world();
        // Reading starts with branching off, so the check at the end can tell whether the reader
        // puts the caller's value back.
        kifu_branching = 0;
        ASSERT_EQ(read_kif(std::string("▲７六歩 △３四歩\n") + c.line + "\n"), 0) << kifu_read_error;
        // Two moves lie below the start node, so the third child is the added result; its to field
        // holds the result code.
        const kifu_node* last = kifu_start_node()->child->child->child;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->to, c.code);
        EXPECT_EQ(kifu_branching, 0);  // restored after reading
    }
}

TEST_F(KifReader, DiagramHandsAndTheMateProblemConvention) {
    std::string rows;
    rows += "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n";
    for (int i = 2; i <= 9; ++i) rows += "| ・ ・ ・ ・ ・ ・ ・ ・ ・|\n";
    // No hand line for gote: gote holds every piece not placed.
    ASSERT_EQ(read_kif(rows + "先手の持駒：飛　金二　歩十八\n"), 0) << kifu_read_error;
    EXPECT_EQ(custom_start_flag, 1);
    int gote_pieces = 0, sente_pieces = 0;
    // Hand pieces lie from first_hand_slot up to, but not including, hand_end[0]. A slot holding 0
    // has no piece and is skipped.
    for (int s = first_hand_slot; s < hand_end[0]; ++s) {
        if (ply_board[0][s] == 0) continue;
        (ply_board[0][s] & 0x80 ? sente_pieces : gote_pieces)++;
    }
    // One rook, two golds and eighteen pawns make 21.
    EXPECT_EQ(sente_pieces, 21);
    // 38 is the full set of 40 pieces without the two kings. Sente's king is missing from this
    // diagram and still must not end up in a hand.
    EXPECT_EQ(gote_pieces, 38 - 21);
    // 「後手の持駒：なし」 keeps gote's hand empty.
    reset_record_world();
    ASSERT_EQ(read_kif("後手の持駒：なし\n" + rows), 0) << kifu_read_error;
    for (int s = first_hand_slot; s < hand_end[0]; ++s) EXPECT_EQ(ply_board[0][s], 0);
}

// Several labels share one field, so the order of the lines matters: 原典 first stores 一, 発表誌
// replaces it with 二, and the second 原典 then changes nothing.
TEST_F(KifReader, HeaderSynonymsAndUserKeys) {
    user_key_labels[0] = "解説";
    std::string text =
        "対局日：2001/02/03\n"
        "# 開始時刻  ：10:00\n"
        "棋戦名：名人戦\n"
        "戦　型：矢倉\n"
        "於：東京\n"
        "原典：一\n"
        "発表誌：二\n"
        "原典：三\n"
        "記事：メモ\n"
        "解説：誰か\n"
        "詰手数：5\n";
    ASSERT_EQ(read_kif(text), 0);
    // The date and the time come from two separate lines and are joined with a space. The leading
    // # and the padding before the colon do not matter.
    EXPECT_EQ(kifu_header[hdr_start_time], "2001/02/03 10:00");
    EXPECT_EQ(kifu_header[hdr_kisen], "名人戦");
    EXPECT_EQ(kifu_header[hdr_sengata], "矢倉");
    EXPECT_EQ(kifu_header[hdr_place], "東京");
    EXPECT_EQ(kifu_header[hdr_magazine], "二");  // 原典 only fills an empty field
    EXPECT_EQ(kifu_header[hdr_remarks], "メモ");
    // The label at index 0 of user_key_labels sends its value to hdr_user1.
    EXPECT_EQ(kifu_header[hdr_user1], "誰か");
    EXPECT_EQ(kifu_header[hdr_length], "5");
    // Values are cut to 100 bytes on a character boundary.
    reset_record_world();
    std::string long_value;
    for (int i = 0; i < 60; ++i) long_value += "長";
    ASSERT_EQ(read_kif("棋戦：" + long_value + "\n"), 0);
    // Sixty two-byte characters would take 120 bytes in CP932; the cut leaves 50 of them. The
    // width is measured in CP932, not in the bytes of the string held in memory.
    EXPECT_EQ(codec::cp932_width(kifu_header[hdr_kisen]), 100u);
}

TEST_F(KifReader, HandicapAndSideToMove) {
    ASSERT_EQ(read_kif("手合割：角落ち\n△５二玉 ▲７六歩\n"), 0) << kifu_read_error;
    EXPECT_EQ(teai, 2);
    // In a handicap game gote moves first, so △ is the right mark for move 1.
    EXPECT_EQ(start_position.side_to_move, gote);
    EXPECT_EQ(record_main_line_csa(), "-5152OU\n+7776FU\n");
    EXPECT_EQ(ply_board[0][22], 0);  // the bishop is gone
}

}  // namespace
}  // namespace quendo::test
