#include "print/board_diagram.h"

#include <gtest/gtest.h>

#include <set>

#include "print_fixture.h"
#include "record/kifu_step.h"

namespace quendo::test {
namespace {

// With the default print font (h = w = 160) and margins: L = 393, B = 1218, squares of
// 210 × 210. The reference line 1323 puts the board's top edge T at 1115.
constexpr int B = 1218;
constexpr int T = 1115;
constexpr int reference = T + 160 + 48;

class BoardDiagram : public PrintTest {
  protected:
    // The texts drawn in a font whose face is the given one.
    std::vector<platform::RecordedPrintText> texts_in(const std::string& face) const {
        std::vector<platform::RecordedPrintText> out;
        for (const auto& t : surface.texts())
            if (t.font.face == face) out.push_back(t);
        return out;
    }
    // The piece text drawn at a position, or null.
    const platform::RecordedPrintText* at(int x, int d) const {
        for (const auto& t : surface.texts())
            if (t.x == x && t.d == d && t.font.face == print_font.face) return &t;
        return nullptr;
    }
    // Puts pieces into a side's hand on ply 0 (kind, count pairs).
    void give(int side, std::initializer_list<std::pair<int, int>> pieces) {
        int slot = hand_end[0];
        for (auto [kind, count] : pieces)
            for (int i = 0; i < count; ++i) ply_board[0][slot++] = make_piece(side, kind);
        hand_end[0] = static_cast<std::uint8_t>(slot);
    }
};

TEST_F(BoardDiagram, GridLinesAreHeavierOutside) {
    print_board_diagram(surface, reference);
    const auto& lines = surface.lines();
    ASSERT_EQ(lines.size(), 20u);
    for (int i = 0; i <= 9; ++i) {
        const int width = (i == 0 || i == 9) ? 20 : 10;
        const auto& h = lines[static_cast<std::size_t>(2 * i)];
        const auto& v = lines[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_EQ(h.x1, B);
        EXPECT_EQ(h.x2, B + 9 * 210);
        EXPECT_EQ(h.d1, T + i * 210);
        EXPECT_EQ(h.d2, T + i * 210);
        EXPECT_EQ(h.width, width);
        EXPECT_EQ(v.x1, B + i * 210);
        EXPECT_EQ(v.d1, T);
        EXPECT_EQ(v.d2, T + 9 * 210);
        EXPECT_EQ(v.width, width);
    }
}

TEST_F(BoardDiagram, CoordinatesAboveAndRightOfTheBoard) {
    // The coordinate font is 120 high: th = 120, cw = 120.
    print_board_diagram(surface, reference);
    auto coordinates = texts_in("ＭＳ ゴシック");
    ASSERT_EQ(coordinates.size(), 18u);
    EXPECT_EQ(coordinates[0].text, "9");
    EXPECT_EQ(coordinates[0].x, B + 160 / 4 + 20);
    EXPECT_EQ(coordinates[0].d, T - 120 - 20);
    EXPECT_EQ(coordinates[8].text, "1");
    EXPECT_EQ(coordinates[8].x, B + 8 * 210 + 40 + 20);
    EXPECT_EQ(coordinates[9].text, "一");
    EXPECT_EQ(coordinates[9].x, B + 9 * 160 + 480);
    EXPECT_EQ(coordinates[9].d, T + 105 - 60);
    EXPECT_EQ(coordinates[17].text, "九");
    EXPECT_EQ(coordinates[17].d, T + 8 * 210 + 105 - 60);

    // Full-width column numbers stand nearer the middle of their column.
    print_coord_halfwidth = 0;
    platform::RecordingPrintSurface full;
    print_board_coordinates(full, T);
    EXPECT_EQ(full.texts()[0].text, "９");
    EXPECT_EQ(full.texts()[0].x, B + 105 - 120 / 4 - 20);
}

TEST_F(BoardDiagram, PiecesUprightAndUpsideDown) {
    print_board_diagram(surface, reference);
    // Sente's pawn on 77: upright, its cell's top-left corner inside the square.
    const auto* pawn = at(B + 2 * 210 + 20, T + 6 * 210 + 30);
    ASSERT_TRUE(pawn);
    EXPECT_EQ(pawn->text, "歩");
    EXPECT_FALSE(pawn->font.upside_down);
    EXPECT_EQ(pawn->font.weight, 400);
    // Gote's pawn on 33: turned round from the square's lower right.
    const auto* gote_pawn = at(B + 7 * 210 - 20, T + 3 * 210 - 20);
    ASSERT_TRUE(gote_pawn);
    EXPECT_EQ(gote_pawn->text, "歩");
    EXPECT_TRUE(gote_pawn->font.upside_down);
    // Gote's king on 51 and sente's rook on 28.
    ASSERT_TRUE(at(B + 4 * 210 - 20 + 210, T + 210 - 20));
    EXPECT_EQ(at(B + 5 * 210 - 20, T + 210 - 20)->text, "玉");
    EXPECT_EQ(at(B + 7 * 210 + 20, T + 7 * 210 + 30)->text, "飛");
}

TEST_F(BoardDiagram, ReversedBoardTurnsEverythingRound) {
    rotated_board = 1;
    print_board_diagram(surface, reference);
    auto coordinates = texts_in("ＭＳ ゴシック");
    EXPECT_EQ(coordinates[0].text, "1");
    EXPECT_EQ(coordinates[8].text, "9");
    EXPECT_EQ(coordinates[9].text, "九");
    EXPECT_EQ(coordinates[17].text, "一");
    // Sente's pawn on 77 now stands upside down where 33 was; gote's on 33 upright.
    const auto* sente_pawn = at(B + 7 * 210 - 20, T + 3 * 210 - 20);
    ASSERT_TRUE(sente_pawn);
    EXPECT_TRUE(sente_pawn->font.upside_down);
    const auto* gote_pawn = at(B + 2 * 210 + 20, T + 6 * 210 + 30);
    ASSERT_TRUE(gote_pawn);
    EXPECT_FALSE(gote_pawn->font.upside_down);
    // Gote's hand column is the bottom one, on the right of the board.
    const auto hands = texts_in("@ＭＳ ゴシック");
    ASSERT_EQ(hands.size(), 2u);
    EXPECT_EQ(hands[0].text, "△　なし");
    EXPECT_EQ(hands[0].x, B + 10 * 160 + 503);
    EXPECT_FALSE(hands[0].font.upside_down);
    EXPECT_EQ(hands[1].text, "▲　なし");
    EXPECT_TRUE(hands[1].font.upside_down);
}

TEST_F(BoardDiagram, LastMovedPieceByEmphasisSetting) {
    play_all({"+7776FU"});
    struct Case {
        int emphasis;
        std::string face;
        int weight;
        bool inverted;
    };
    const Case cases[] = {{0, "ＭＳ 明朝", 400, false},
                          {1, "ＭＳ ゴシック", 400, false},
                          {2, "ＭＳ 明朝", 400, true},
                          {3, "ＭＳ 明朝", 900, false}};
    for (const Case& c : cases) {
        print_last_move_emphasis = c.emphasis;
        platform::RecordingPrintSurface s;
        print_board_piece(s, T, 76);
        print_board_piece(s, T, 77 - 10);  // an ordinary piece (67) after it
        ASSERT_EQ(s.texts().size(), 2u);
        const auto& moved = s.texts()[0];
        SCOPED_TRACE(c.emphasis);
        EXPECT_EQ(moved.font.face, c.face);
        EXPECT_EQ(moved.font.weight, c.weight);
        EXPECT_EQ(moved.inverted, c.inverted);
        EXPECT_EQ(s.texts()[1].font.weight, 400);
        EXPECT_FALSE(s.texts()[1].inverted);
    }
    // At move 0 nothing is emphasised.
    kifu_modosu_to(0);
    print_last_move_emphasis = 3;
    platform::RecordingPrintSurface s;
    print_board_piece(s, T, 77);
    EXPECT_EQ(s.texts()[0].font.weight, 400);
}

TEST_F(BoardDiagram, GaijiPiecesUseTheUserArea) {
    print_gaiji_pieces = 1;
    platform::RecordingPrintSurface s;
    print_board_piece(s, T, 77);  // a pawn: offset 1, so the first gaiji code
    ASSERT_EQ(s.texts().size(), 1u);
    EXPECT_EQ(codec::to_cp932(s.texts()[0].text), "\xF0\xBE");
}

TEST_F(BoardDiagram, PlayerNamesAreCutForTheHandColumn) {
    struct Case {
        const char* name;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"山田　太郎", 3, "山田"},
        {"山田　太郎", 1, "山"},
        {"山田　太郎", 0, "山"},
        {"ab cd", 3, "ab"},
        {"長い名前です", 3, "長い名"},
        {"abcdefgh", 2, "abcd"},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut_player_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

TEST_F(BoardDiagram, HandTextsAndTheirSplitIntoTwoColumns) {
    give(sente, {{kind_pawn, 11}, {kind_bishop, 1}});
    int characters = 0;
    EXPECT_EQ(printed_hand_text(sente, &characters), "角歩十一");
    EXPECT_EQ(characters, 4);
    EXPECT_EQ(printed_hand_text(gote, &characters), "なし");
    EXPECT_EQ(characters, 0);
    print_empty_hand_word = 1;
    EXPECT_EQ(printed_hand_text(gote, &characters), "ナシ");

    struct Case {
        const char* text;
        int characters;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"飛角金二銀二桂", 7, "飛角金二", "銀二桂"},
        {"飛二角二金", 5, "飛二", "角二金"},  // 飛二角 | 二金 would part 角 from its count
        {"飛角金銀桂香", 6, "飛角金", "銀桂香"},
        {"歩十八", 3, "歩", "十八"},
    };
    for (const Case& c : cases) {
        const HandColumns parts = split_hand_text(c.text, c.characters);
        EXPECT_EQ(parts.first, c.first) << c.text;
        EXPECT_EQ(parts.second, c.second) << c.text;
    }
}

TEST_F(BoardDiagram, HandColumnsBesideTheBoard) {
    player_names[1] = "先手太郎";
    give(sente, {{kind_pawn, 11}, {kind_bishop, 1}});
    print_board_diagram(surface, reference);
    const auto hands = texts_in("@ＭＳ ゴシック");
    ASSERT_EQ(hands.size(), 2u);
    // The hand font is 120 high: th = 120, cw = 60; a text of n bytes is n × 60 long
    // (the bottom column holds 18 bytes).
    // Sente below, right of the board, ending at the board's bottom edge.
    EXPECT_EQ(hands[0].text, "▲先手太　角歩十一");
    EXPECT_EQ(hands[0].x, B + 10 * (160 + 8 + 50));
    EXPECT_EQ(hands[0].d, T + 9 * 210 - 18 * 60);
    EXPECT_TRUE(hands[0].font.vertical);
    EXPECT_FALSE(hands[0].font.upside_down);
    // Gote above, left of the board, read upwards from its lower end.
    EXPECT_EQ(hands[1].text, "△　なし");
    EXPECT_EQ(hands[1].x, B - 80 - 120);
    EXPECT_EQ(hands[1].d, T + 8 * 60);
    EXPECT_TRUE(hands[1].font.upside_down);

    // The hand-column offsets move the columns by a share of a square.
    print_sente_hand_offset = 50;
    print_gote_hand_offset = 100;
    platform::RecordingPrintSurface moved;
    print_hands(moved, T);
    EXPECT_EQ(moved.texts()[0].d, T + 9 * 210 - 105 - 18 * 60);
    EXPECT_EQ(moved.texts()[1].d, T + 210 + 8 * 60);
}

// A mate problem's full hand is longer than the board is high: its column is split so that
// every part stays beside the board, above or below which the page's other lines stand.
TEST_F(BoardDiagram, FullHandStaysBesideTheBoard) {
    player_names[0] = "後手花子";
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed ? "gote below" : "gote above");
        rotated_board = reversed;
        give(gote, {{kind_rook, 2},
                    {kind_bishop, 2},
                    {kind_gold, 4},
                    {kind_silver, 4},
                    {kind_knight, 4},
                    {kind_lance, 4},
                    {kind_pawn, 18}});
        platform::RecordingPrintSurface page;
        print_hands(page, T);
        std::string gote_text;
        std::set<int> columns;
        for (const auto& t : page.texts()) {
            if (t.text.rfind("▲", 0) == 0) continue;  // sente's column
            const int length = static_cast<int>(codec::cp932_width(t.text)) * 60;
            const int from = t.font.upside_down ? t.d - length : t.d;
            EXPECT_GE(from, T) << t.text;
            EXPECT_LE(from + length, T + 9 * 210) << t.text;
            EXPECT_TRUE(columns.insert(t.x).second) << "two parts in one column: " << t.text;
            gote_text += t.text;
        }
        EXPECT_EQ(gote_text, "△後手花　飛二角二金四銀四桂四香四歩十八");
        hand_end[0] = first_hand_slot;
    }
    rotated_board = 0;
}

TEST_F(BoardDiagram, SplitColumnsOnTheLeft) {
    print_hands_left = 1;
    print_hand_two_columns = 1;
    print_hand_two_column_chars = 5;
    give(sente,
         {{kind_rook, 1}, {kind_bishop, 1}, {kind_gold, 2}, {kind_silver, 2}, {kind_knight, 1}});
    print_hands(surface, T);
    const auto& t = surface.texts();
    ASSERT_EQ(t.size(), 4u);
    // half = 105 + 640 + 198 = 943; heading 4 bytes (240), longer part 8 bytes (480).
    const int x_b = B - 10 * 8;
    const int end_b = T + 9 * 210;
    EXPECT_EQ(t[0].text, "▲　");
    EXPECT_EQ(t[0].x, x_b - 60);
    EXPECT_EQ(t[0].d, end_b - 240 - 480);
    EXPECT_EQ(t[1].text, "飛角金二");
    EXPECT_EQ(t[1].x, x_b);
    EXPECT_EQ(t[1].d, end_b - 480);
    EXPECT_EQ(t[2].text, "銀二桂");
    EXPECT_EQ(t[2].x, x_b - 120);
    EXPECT_EQ(t[2].d, end_b - 480);
    // Gote's unsplit column moves left by cw because sente's is split.
    EXPECT_EQ(t[3].text, "△　なし");
    EXPECT_EQ(t[3].x, B - 80 - 120 - 60);
    EXPECT_EQ(t[3].d, T + 8 * 60);
}

}  // namespace
}  // namespace quendo::test
