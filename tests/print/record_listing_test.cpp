#include "print/record_listing.h"

#include <gtest/gtest.h>

#include "print_fixture.h"
#include "record/kifu_step.h"

namespace quendo::test {
namespace {

class RecordListing : public PrintTest {
  protected:
    // The lines drawn as (line number from d = 0, text).
    std::vector<std::pair<int, std::string>> lines() const {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& t : surface.texts()) {
            EXPECT_EQ(t.x, print_layout.left) << t.text;
            out.emplace_back(t.d / print_layout.line_advance, t.text);
        }
        return out;
    }
    using Lines = std::vector<std::pair<int, std::string>>;
};

// The last node of the main line.
const kifu_node* main_line_end() {
    const kifu_node* node = kifu_start_node();
    while (node->child) node = node->child;
    return node;
}

TEST_F(RecordListing, RecordWithoutMovesIsOneEmptyLine) {
    EXPECT_EQ(print_record_listing(surface, 0, false), 1);
    EXPECT_TRUE(surface.texts().empty());
}

TEST_F(RecordListing, FourteenMovesAndResignationInColumnsOfSix) {
    play_all(fourteen_moves);
    ASSERT_EQ(play_result(kifu_resign), 0);
    // Lines: the empty line, two full lines, moves 13 and 14, an empty line, the end line.
    EXPECT_EQ(print_record_listing(surface, 0, false), 7);
    const Lines got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::pair<int, std::string>{
                          1, "▲７六歩　　△３四歩　　▲２六歩　　△８四歩　　▲２五歩　　△８五歩"}));
    EXPECT_EQ(got[1].first, 2);
    EXPECT_EQ(got[1].second.rfind("▲７八金", 0), 0u);
    EXPECT_EQ(got[2], (std::pair<int, std::string>{3, "▲２六飛　　△８六歩"}));
    EXPECT_EQ(got[3], (std::pair<int, std::string>{5, "まで14手で後手の勝ち"}));
}

TEST_F(RecordListing, WithoutAResultTheLastLineIsFollowedByOneEmptyLine) {
    play_all(fourteen_moves);
    EXPECT_EQ(print_record_listing(surface, 0, false), 5);
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[2], (std::pair<int, std::string>{3, "▲２六飛　　△８六歩"}));
}

TEST_F(RecordListing, ShortMovesArePaddedToTheirColumn) {
    // 「同　歩」 is 8 bytes like the others; a move with 成 is longer and pushes the next
    // one a byte later (k = (12 - 10 + 1) / 2 = 1 space).
    play_all({"+7776FU", "-3334FU", "+8822UM", "-3122GI"});
    print_record_listing(surface, 0, false);
    ASSERT_FALSE(surface.texts().empty());
    EXPECT_EQ(surface.texts()[0].text, "▲７六歩　　△３四歩　　▲２二角成　△同　銀");
}

TEST_F(RecordListing, EndLinesNameTheWinnerBySideAndHandicap) {
    play_all({"+7776FU"});
    ASSERT_EQ(play_result(kifu_resign), 0);
    EXPECT_EQ(end_line_text(2, main_line_end()), "まで1手で先手の勝ち");

    // A handicap game: the handicap giver (上手) moves first.
    reset_record_world();
    setup_new_game(1);
    teai = 1;
    play_all({"-3334FU", "+7776FU"});
    ASSERT_EQ(play_result(kifu_resign), 0);
    EXPECT_EQ(end_line_text(3, main_line_end()), "まで2手で下手の勝ち");
    print_record_listing(surface, 0, false);
    EXPECT_EQ(surface.texts().front().text, "手合割：香落ち　");
    EXPECT_EQ(surface.texts().back().text, "まで2手で下手の勝ち");
}

TEST_F(RecordListing, EndTextsByResultCode) {
    struct Case {
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {kifu_time_loss, "まで2手で後手の勝ち"}, {kifu_foul_win, "まで2手で先手の反則勝ち"},
        {kifu_interrupt, "まで2手で中断"},       {kifu_jishogi, "まで2手で持将棋"},
        {kifu_mated, "まで2手で詰み"},           {kifu_sennichite, "まで2手で千日手"},
        {kifu_no_mate, "まで2手で不詰"},         {kifu_entering_king_win, "まで2手で"},
    };
    for (const Case& c : cases) {
        reset_record_world();
        play_all({"+7776FU", "-3334FU"});
        ASSERT_EQ(play_result(c.code), 0);
        EXPECT_EQ(end_line_text(3, main_line_end()), c.expected) << c.code;
    }
    // A line that ends in a board move has no end line.
    EXPECT_EQ(end_line_text(2, kifu_parent(main_line_end())), "");
}

TEST_F(RecordListing, CommentEndsTheLineAndTheNextMoveStartsInColumnOne) {
    play_all({"+7776FU", "-3334FU", "+2726FU"});
    kifu_add_comment(3, "注目の一手\n二行目\n");
    play_all({"-8384FU"});
    EXPECT_EQ(print_record_listing(surface, 0, false), 6);
    const Lines expected = {
        {1, "▲７六歩　　△３四歩　　▲２六歩"}, {2, "注目の一手"}, {3, "二行目"}, {4, "△８四歩"}};
    EXPECT_EQ(lines(), expected);

    // With 棋譜コメント印刷 off no comment is printed.
    print_comments = 0;
    platform::RecordingPrintSurface plain;
    print_record_listing(plain, 0, false);
    EXPECT_EQ(plain.joined_texts(), "▲７六歩　　△３四歩　　▲２六歩　　△８四歩");
}

TEST_F(RecordListing, VariationsFollowTheMainLineDeepestFirst) {
    play_all({"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU"});
    kifu_modosu_to(2);
    play_all({"+6978KI"});  // a variation to move 3
    kifu_modosu_to(0);
    play_all({"+5756FU"});  // a variation to move 1
    const Lines expected = {
        {1, "▲７六歩　　△３四歩　　▲２六歩　　△８四歩　　▲２五歩"},
        // 2: the empty line after the main line, 3: no end line
        {4, "変化：3手"},
        {5, "▲７八金"},
        {8, "変化：1手"},
        {9, "▲５六歩"},
    };
    EXPECT_EQ(print_record_listing(surface, 0, false), 11);
    EXPECT_EQ(lines(), expected);
}

TEST_F(RecordListing, HeaderAndPlayersWithTheCapitalCode) {
    player_names[1] = "先手太郎";
    player_names[0] = "後手花子";
    kifu_set_header(hdr_start_time, "2026/12/15");
    kifu_set_header(hdr_kisen, "棋戦名");
    kifu_set_header(hdr_author, "隠れる作者");
    kifu_set_header(hdr_remarks, "隠れる備考");
    user_key_labels[0] = "作者";  // hides 作者 although its own value is empty
    user_key_labels[1] = "記事";
    user_key_labels[2] = "解説";
    kifu_set_header(hdr_user1 + 1, "記事の値");
    kifu_set_header(hdr_user1 + 2, "解説の値");
    kifu_add_comment(0, "初形のコメント\n");
    EXPECT_EQ(print_record_listing(surface, 0, true), 8);
    const Lines expected = {{0, "開始日時：2026/12/15"}, {1, "棋戦：棋戦名"},
                            {2, "記事：記事の値"},       {3, "解説：解説の値"},
                            {4, "先手：先手太郎"},       {5, "後手：後手花子"},
                            {7, "初形のコメント"}};
    EXPECT_EQ(lines(), expected);

    // "%k" leaves out the header and the players.
    platform::RecordingPrintSurface short_form;
    EXPECT_EQ(print_record_listing(short_form, 0, false), 2);
    EXPECT_EQ(short_form.joined_texts(), "初形のコメント");
}

}  // namespace
}  // namespace quendo::test
