// The variation diagram of a small tree: the head, one line joined by dashes, alternatives
// hanging under their parent's column, the depth limit and the end of the record.
#include <gtest/gtest.h>

#include "position/position_stack.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_step.h"
#include "record/variation_diagram.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class VariationDiagram : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        variation_diagram_settings = VariationDiagramSettings{};
        notation_style = 2;
        gaiji_in_display = 0;
        date_stamp_text = "2026/12/14(月)";
        time_stamp_text = "20:00:00";
        record_file_path = "/r/a.kif";
    }
    // The part of the text after the head's board and its empty line.
    static std::string tree_of(const std::string& text) {
        std::size_t board_end = text.find("先手の持駒：");
        board_end = text.find("\r\n", board_end) + 2;
        return text.substr(board_end + 2);
    }
};

// 1.▲７六歩 2.△３四歩 (2.△８四歩) 3.▲２六歩, and 2.△８四歩 3.▲６八銀 below it.
void small_tree() {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    ASSERT_EQ(play("+2726FU"), 0);
    kifu_modosu_to(1);
    ASSERT_EQ(play("-8384FU"), 0);
    ASSERT_EQ(play("+7968GI"), 0);
    kifu_go_to_start();
}

TEST_F(VariationDiagram, AlternativesHangUnderTheirParentsColumn) {
    small_tree();
    std::string text = variation_diagram_text();
    EXPECT_EQ(text.rfind("Quendo V7.00 棋譜変化図\r\n日時：2026/12/14(月) 20:00:00\r\n"
                         "棋譜：/r/a.kif\r\n\r\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(tree_of(text),
              "\r\n"
              "▲７六歩--△３四歩--▲２六歩\r\n"
              "         |\r\n"
              "         +△８四歩--▲６八銀\r\n")
        << text;

    // Half-width moves in columns of 8, cut after two moves.
    variation_diagram_settings.move_form = 1;
    variation_diagram_settings.depth_limit = 2;
    EXPECT_EQ(tree_of(variation_diagram_text()),
              "\r\n"
              "▲76歩--△34歩\r\n"
              "       |\r\n"
              "       +△84歩\r\n");
}

TEST_F(VariationDiagram, FromAMoveAndAtTheEnd) {
    small_tree();
    kifu_susumeru();
    kifu_add_comment(1, "角道を開ける\n");
    std::string text = variation_diagram_text();
    EXPECT_NE(text.find("\r\n第1手、▲７六歩まで\r\n\r\n*角道を開ける\r\n\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("△３四歩--▲２六歩\r\n\r\n△８四歩--▲６八銀\r\n"), std::string::npos) << text;

    // No continuation: the head and one more line end.
    while (kifu_susumeru() == 0) {
    }
    text = variation_diagram_text();
    EXPECT_EQ(text.substr(text.size() - 12), "まで\r\n\r\n\r\n") << text;
    ASSERT_EQ(copy_variation_diagram(), 0);
    EXPECT_EQ(backend.clipboard_text(), text);
    EXPECT_EQ(backend.last_status(), "クリップボードへ棋譜の変化図を出力しました。");
}

}  // namespace
}  // namespace quendo::test
