#include "record/kif_writer.h"

#include <gtest/gtest.h>

#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class KifWriter : public RecordTest {
  protected:
    // The file the writer makes, compared byte for byte with a hand-written expected file.
    void expect_file(const std::string& written_text, const std::string& expected_name) {
        std::string expected;
        ASSERT_TRUE(files::read_all(record_data(expected_name), expected)) << expected_name;
        std::string bytes = kifu_file_bytes(written_text);
        EXPECT_EQ(bytes, expected) << "as written:\n" << written_text;
    }
};

TEST_F(KifWriter, EvenGameWithHeaderVariationCommentsAndBookmark) {
    kifu_set_header(hdr_start_time, "2024/01/02(火) 10:00:00");
    kifu_set_header(hdr_kisen, "テスト棋戦");
    kifu_set_header(hdr_keisai, "週刊誌");
    kifu_set_header(hdr_author, "書かれない作者");  // a user key has this label
    user_key_labels[0] = "解説";
    user_key_labels[1] = "作者";
    user_key_labels[2] = "掲載";  // without a value it does not hide the 掲載 line
    kifu_set_header(hdr_user1, "山田");
    kifu_set_header(hdr_user1 + 1, "作者鍵");
    player_names[1] = "先手太郎";
    player_names[0] = "後手花子";
    kifu_add_comment(0, "開始コメント\n二行目");
    ASSERT_EQ(play("+7776FU", 3), 0);
    ASSERT_EQ(play("-3334FU", 5), 0);
    bookmark_set(kifu_node_index(kifu_current), "しおり");
    ASSERT_EQ(play("+8822UM", 61), 0);
    ASSERT_EQ(play("-3122GI", 2), 0);
    ASSERT_EQ(play_result(kifu_resign, 0), 0);
    kifu_modosu_to(2);
    ASSERT_EQ(play("+2726FU", 4), 0);
    kifu_add_comment(3, "変化の手");
    ASSERT_EQ(play_result(kifu_interrupt, 0), 0);
    expect_file(kifu_kif_text("expected_even.kif"), "expected_even.kif");

    // The writer leaves the file and clears the modified counter; a failed write keeps it.
    std::string dir = make_temp_dir();
    kifu_modified_count = 3;
    EXPECT_EQ(kifu_write_kif(dir + "missing/x.kif"), 1);
    EXPECT_EQ(kifu_modified_count, 3);
    EXPECT_EQ(kifu_write_kif(dir + "x.kif"), 0);
    EXPECT_EQ(kifu_modified_count, 0);
}

TEST_F(KifWriter, Ki2ColumnsBreakAfterACommentedMove) {
    ki2_moves_per_line = 12;
    player_names[1] = "Ａ";
    player_names[0] = "Ｂ";
    const char* cycle[] = {"+2838HI", "-8272HI", "+3828HI", "-7282HI"};
    for (int i = 0; i < 20; ++i) ASSERT_EQ(play(cycle[i % 4]), 0) << i;
    kifu_add_comment(5, "五手目");
    expect_file(kifu_ki2_text(), "expected_columns.ki2");
}

TEST_F(KifWriter, Ki2HalfWidthColumnsAndTexts) {
    // Half-width form: columns of 8 bytes, its own moves-per-line setting, single-byte squares,
    // 同 without a space, the relative word, and no 打 where no board bishop could go.
    ki2_halfwidth = 1;
    ki2_halfwidth_per_line = 2;
    ki2_moves_per_line = 6;
    for (const char* m : {"+7776FU", "-3334FU", "+8822UM"}) ASSERT_EQ(play(m), 0) << m;
    kifu_add_comment(3, "角交換");
    for (const char* m : {"-3122GI", "+0045KA", "-6152KI"}) ASSERT_EQ(play(m), 0) << m;
    ASSERT_EQ(play_result(kifu_resign), 0);
    kifu_modosu_to(4);
    ASSERT_EQ(play("+2726FU"), 0);
    expect_file(kifu_ki2_text(), "expected_halfwidth.ki2");
}

TEST_F(KifWriter, MateProblemDiagramInBothFormats) {
    std::string input = "作者：詰将棋作者\n先手の持駒：金\n";
    const char* rows[] = {"| ・ ・ ・ ・v玉 ・ ・ ・ ・|一", "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二",
                          "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|三"};
    for (const char* r : rows) input += std::string(r) + "\n";
    for (int i = 4; i <= 9; ++i) input += "| ・ ・ ・ ・ ・ ・ ・ ・ ・|\n";
    input += "   1 ５二金打 ( 0:00/00:00:00)\n   2 詰み ( 0:00/00:00:00)\n";
    ASSERT_EQ(read_kif(input), 0) << kifu_read_error;
    EXPECT_EQ(kifu_tsume_flag, 1);
    expect_file(kifu_kif_text("expected_tsume.kif"), "expected_tsume.kif");
    expect_file(kifu_ki2_text(), "expected_tsume.ki2");
}

TEST_F(KifWriter, ResultLines) {
    struct Case {
        int code;
        const char* line;
    } cases[] = {
        {kifu_resign, "まで1手で先手の勝ち\n"},
        {kifu_interrupt, "まで1手で中断\n"},
        {kifu_foul_win, "まで1手で後手の反則勝ち\n"},
        {kifu_jishogi, "まで1手で持将棋\n"},
        {kifu_mated, "まで1手で詰み\n"},
        {kifu_sennichite, "まで1手で千日手\n"},
        {kifu_no_mate, "まで1手で不詰\n"},
        {kifu_time_loss, "まで1手で時間切れにより先手の勝ち\n"},
        {kifu_entering_king_win, "まで1手で入玉勝ち\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        reset_record_world();
        ASSERT_EQ(play("+7776FU"), 0);
        ASSERT_EQ(play_result(c.code), 0);
        std::string out;
        kifu_write_result(out, 2, kifu_current->child);
        EXPECT_EQ(out, c.line);
    }
    // A result at move 1: the last mover is the side that does not start.
    reset_record_world();
    ASSERT_EQ(play_result(kifu_resign), 0);
    std::string out;
    kifu_write_result(out, 1, kifu_start_node()->child);
    EXPECT_EQ(out, "まで0手で後手の勝ち\n");
    // In a handicap game gote starts, so sente (下手) wins, and the words are 下手/上手.
    reset_record_world();
    teai = 2;
    setup_new_game(2);
    ASSERT_EQ(play("-5142OU"), 0);
    ASSERT_EQ(play_result(kifu_time_loss), 0);
    out.clear();
    kifu_write_result(out, 2, kifu_current->child);
    EXPECT_EQ(out, "まで1手で時間切れにより上手の勝ち\n");
}

}  // namespace
}  // namespace quendo::test
