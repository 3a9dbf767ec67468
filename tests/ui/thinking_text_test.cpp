// The status texts of a thinking engine: evaluation words, the short form of the moves of a
// line, and the best line as thinking_display and evaluation_display shape it.
#include "search/thinking_text.h"

#include <gtest/gtest.h>

#include "record/record_fixture.h"
#include "search/engine_flags.h"
#include "search/pv_table.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

class ThinkingText : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        notation_style = 0;
        gaiji_display = 0;
        thinking_display = 1;
        evaluation_display = 0;
        score_inf = 30000;
        clear_pv_table();
        platform::set_status_text("");
    }
    void TearDown() override {
        settings::restore_default_settings();
        RecordTest::TearDown();
    }
    // One column of the two-column status text (the other one kept empty): the left one
    // is padded to 40 bytes and followed by three blanks.
    std::string column_text(int column) {
        std::string pane = backend.last_status();
        if (column == 1) return pane.size() > 43 ? pane.substr(43) : std::string();
        while (!pane.empty() && pane.back() == ' ') pane.pop_back();
        return pane;
    }
};

TEST_F(ThinkingText, EvaluationWordsByBandSideAndHandicap) {
    struct Case {
        int teai_code, side, score;
        const char* words;
    } cases[] = {
        {0, sente, 30000, "先手の勝ち"},   {0, sente, 1000, "先手優勢"},
        {0, sente, 300, "先手やや優勢"},   {0, sente, 299, "互角"},
        {0, sente, -300, "互角"},          {0, sente, -301, "後手やや優勢"},
        {0, sente, -1000, "後手やや優勢"}, {0, sente, -1001, "後手優勢"},
        {0, sente, -30000, "後手の勝ち"},  {0, 0, 300, "後手やや優勢"},
        {0, 0, -29999, "先手優勢"},        {1, 0, 30000, "上手の勝ち"},
        {1, sente, -30000, "上手の勝ち"},  {1, sente, 500, "下手やや優勢"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        teai = c.teai_code;
        EXPECT_EQ(evaluation_words(c.side, c.score), c.words);
    }
    teai = 0;
}

TEST_F(ThinkingText, LineMovesDropWhatOnlyOnePieceCouldHaveDone) {
    const int s = sente;
    struct Case {
        int from, to, piece, previous_to;
        const char* text;
    } cases[] = {
        {23, 24, kind_pawn, 24, "同歩"},                // 同　歩 loses its blank
        {77, 76, s | kind_pawn, 0, "７六歩"},           // a pawn shows no source
        {77, 65, s | kind_knight, 0, "６五桂(77)"},     // a knight to file 5 keeps it
        {89, 97, s | kind_knight, 0, "９七桂"},         // ... to an edge file it does not
        {24, 23 | 0x80, s | kind_pawn, 0, "２三歩成"},  // a promoting pawn
        {55, 11 | 0x80, s | kind_bishop, 0, "１一角成"},
        {55, 22 | 0x80, s | kind_bishop, 0, "２二角成(55)"},
        {0x80 + kind_pawn, 55, s | kind_pawn, 0, "５五歩"},
        {0x80 + kind_gold, 55, s | kind_gold, 0, "５五金打"},
        {0x80 + kind_lance, 19, s | kind_lance, 0, "１九香"},
        {0x80 + kind_lance, 15, s | kind_lance, 0, "１五香打"},
        {0x80 + kind_knight, 12, kind_knight, 0, "１二桂"},
        {0x80 + kind_knight, 13, kind_knight, 0, "１三桂打"},
        {59, 58, s | kind_king, 0, "５八玉"},
        {39, 38, s | kind_silver, 0, "３八銀(39)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(line_move_text(c.from, c.to, c.piece, c.previous_to), c.text);
    }
}

TEST_F(ThinkingText, BestLineFollowsTheDisplaySettings) {
    // 76歩 34歩 22角成 as the root best line on the start position.
    store_pv_move(2, 88, 22 | 0x80, sente | kind_bishop);
    store_pv_move(1, 33, 34, kind_pawn);
    store_pv_move(0, 77, 76, sente | kind_pawn);

    struct Case {
        int display, evaluation, style;
        const char* text;
    } cases[] = {
        {1, 0, 0, "最善：▲７六歩(77)"},
        {2, 0, 0, "最善：▲７六歩(77)△３四歩▲２二角成(88)"},
        {2, 1, 1, "最善：▲７六歩(77)▽３四歩▲２二角成(88) 先手やや優勢(400)"},
        {1, 1, 2, "最善：▲７六歩 先手やや優勢(400)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        thinking_display = static_cast<std::uint8_t>(c.display);
        evaluation_display = c.evaluation;
        notation_style = static_cast<std::uint8_t>(c.style);
        platform::set_status_text("");
        backend.clear();
        show_best_line(77, 76, 400);
        EXPECT_EQ(column_text(1), c.text);
    }
    thinking_display = 0;
    backend.clear();
    show_best_line(77, 76, 400);
    show_reading_move(77, 76);
    EXPECT_TRUE(backend.events().empty());
}

TEST_F(ThinkingText, BestLineTextForTheAnalysisComment) {
    store_pv_move(0, 77, 76, sente | kind_pawn);
    EXPECT_EQ(best_line_text(77, 76, 0), "最善：▲７六歩(77)");
    EXPECT_EQ(best_line_text(77, 76, 1), "");  // no following move
    EXPECT_EQ(best_line_text(27, 26, 0), "");  // not the head of the line
    store_pv_move(1, 33, 34, kind_pawn);
    store_pv_move(0, 77, 76, sente | kind_pawn);
    EXPECT_EQ(best_line_text(77, 76, 1), "最善：▲７六歩(77)△３四歩");
}

TEST_F(ThinkingText, ReadingMoveAndCookCounts) {
    notation_style = 2;
    show_reading_move(77, 76);
    EXPECT_EQ(column_text(0), "▲７六歩　 を読んでいます...");
    platform::set_status_text("");
    show_cook_check_counts(1, 2, 3, 4);
    EXPECT_EQ(column_text(1), "余詰：1 非限定：2 手順前後：3 迂回：4");
}

}  // namespace
}  // namespace quendo::test
