// The record window and the branch window on a record with a variation: what they list,
// what they shade, and where a click takes the game.
#include "app/record_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>

#include "app/branch_window.h"
#include "app/comment_dialogs.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "settings/env_file.h"
#include "shell/record_window_lines.h"

namespace quendo::test {
namespace {

class RecordWindow : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        settings::restore_default_settings();
        notation_style = 0;
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        screen_colours = 16777216;
        shell_hooks = ShellHooks{};
        shell_hooks.position_listeners.push_back([this] { ++position_changes; });
        // 1.76歩 2.34歩 3.26歩, and 2.84歩 as a variation of move 2.
        ASSERT_EQ(play("+7776FU", 5), 0);
        ASSERT_EQ(play("-3334FU", 65), 0);
        ASSERT_EQ(play("+2726FU", 10), 0);
        kifu_modosu_to(1);
        ASSERT_EQ(play("-8384FU", 3), 0);
        kifu_modosu_to(0);
        window = std::make_unique<app::CRecordWnd>(nullptr);
        window->resize(300, 30 * window->line_height());
        window->Refresh();
    }
    void TearDown() override {
        window.reset();
        shell_hooks = ShellHooks{};
        settings::restore_default_settings();
        RecordTest::TearDown();
    }
    int y_of(int line) const { return (line - window->first_line()) * window->line_height() + 1; }

    std::unique_ptr<app::CRecordWnd> window;
    int position_changes = 0;
};

TEST_F(RecordWindow, ListsTheCurrentLineWithTimesMarksAndTitle) {
    EXPECT_EQ(record_heading(RecordFormat::times), " == 開始局面 ==       消費時間(1手/累積)");
    EXPECT_EQ(record_move_line(1, RecordFormat::times), "  1 ▲７六歩(77)      00:05 / 00:00:05");
    // Move 2 is a branch point: "+" takes its first blank.
    EXPECT_EQ(record_move_line(2, RecordFormat::times), "  2 △３四歩(33)+     01:05 / 00:01:05");
    kifu_add_comment(3, "a note");
    EXPECT_EQ(record_move_line(3, RecordFormat::times).substr(0, 4), "  3*");
    // In the branches format the alternatives follow, and the first move of a set of
    // alternatives carries no "+" of its own.
    EXPECT_EQ(record_move_line(2, RecordFormat::branches), "  2 △３四歩(33) △８四歩(83)");
    EXPECT_EQ(record_line_count(), 3);
    EXPECT_EQ(record_window_title(), "棋譜 3手 / 4手");
    EXPECT_EQ(window->windowTitle().toStdString(), "棋譜 3手 / 4手");
}

TEST_F(RecordWindow, TimeTailKeepsItsWidthAndMaximisingWidensInPlace) {
    // Minutes modulo 100, as in the information panel.
    kifu_node_at(3)->seconds = 6125;
    EXPECT_EQ(record_move_line(3, RecordFormat::times), "  3 ▲２六歩(27)      02:05 / 01:42:10");

    window->show();
    window->setGeometry(40, 50, 200, 300);
    QApplication::processEvents();
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(),
              QRect(40, 50, 45 * QFontMetrics(window->font()).averageCharWidth(), 300));
    record_window_format = 1;  // the alternatives may take the desktop's width
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(window->width(), platform::screen_info().width);
    EXPECT_EQ(window->height(), 300);
}

// Off the desktop, the window comes back to its default place, unless the program was closed
// minimised; it always opens wide enough for its time column.
TEST_F(RecordWindow, PlacementAtCreation) {
    window.reset();
    const int desktop = platform::screen_info().width;
    for (int minimised : {0, 1}) {
        backend.set_profile_value("Window size", "icon", std::to_string(minimised));
        record_window_rect = {desktop + 50, 60, 20, 202};
        app::create_record_window(nullptr);
        ASSERT_NE(app::record_window, nullptr);
        EXPECT_EQ(app::record_window->geometry().x(), minimised ? desktop + 50 : 10);
        EXPECT_GT(app::record_window->width(),
                  QFontMetrics(app::record_window->font())
                      .horizontalAdvance(QStringLiteral("  1 ▲７六歩(77)      00:05 / 00:00:05")));
        delete app::record_window;
    }
}

TEST_F(RecordWindow, ScrollKeepsThreeMovesAfterTheCurrentOneInView) {
    struct Case {
        int lines, current, visible, first;
    } cases[] = {{100, 50, 20, 34}, {100, 0, 20, 0},   {100, 99, 20, 81},
                 {10, 5, 20, 0},    {100, 98, 20, 81}, {5, 4, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(record_first_visible(c.lines, c.current, c.visible), c.first);
    }
    EXPECT_EQ(record_scroll_max(100, 20), 81);
    EXPECT_EQ(record_scroll_max(10, 20), 0);
}

TEST_F(RecordWindow, ClickGoesToTheMoveAndShadesFollow) {
    window->LeftClick(5, y_of(3), false);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(position_changes, 1);
    EXPECT_EQ(record_line_shade(3), LineShade::current);
    EXPECT_EQ(record_line_shade(0), LineShade::white);
    window->LeftClick(5, y_of(3), false);  // the current move: nothing
    EXPECT_EQ(position_changes, 1);
    window->LeftClick(5, y_of(9), false);  // beyond the record: nothing
    EXPECT_EQ(cur_move_no, 3);
    window->LeftClick(5, y_of(0), false);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(record_line_shade(0), LineShade::current);

    busy_state = busy_kind::searching;
    backend.clear();
    window->LeftClick(5, y_of(2), false);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(RecordWindow, ShiftClickEditsTheCommentEvenInAGame) {
    app_mode = shell_mode::game;
    player_type = {0, 1};
    window->LeftClick(5, y_of(2), false);  // a game against the computer: no jump
    EXPECT_EQ(cur_move_no, 0);
    window->LeftClick(5, y_of(2), true);
    ASSERT_FALSE(backend.dialogs().empty());
    EXPECT_EQ(backend.dialogs().back(), "棋譜コメントの編集");
    // While an editor is open the window takes no clicks.
    backend.clear();
    app::comment_dialog_open = 1;
    window->LeftClick(5, y_of(2), true);
    EXPECT_TRUE(backend.dialogs().empty());
    app::comment_dialog_open = 0;
}

TEST_F(RecordWindow, BranchesFormatClickTakesTheAlternativeOfItsColumn) {
    record_window_format = 1;
    window->Refresh();
    const int char_width = QFontMetrics(window->font()).averageCharWidth();
    window->LeftClick(16 * char_width, y_of(2), false);  // the second column of move 2
    EXPECT_EQ(cur_move_no, 2);
    ASSERT_NE(kifu_current, nullptr);
    EXPECT_EQ(kifu_current->to, 84);
    EXPECT_TRUE(kifu_on_variation(kifu_current));
    EXPECT_EQ(record_line_shade(2), LineShade::current_on_variation);
    screen_colours = 256;
    EXPECT_EQ(record_line_shade(2), LineShade::current);
    // The variation has no third move: the list now ends at move 2.
    EXPECT_EQ(record_line_count(), 2);
}

// A result line (投了 after move 3) is not a position to go to: in the branches format a
// click on it leaves the game where it was, as the times format does.
TEST_F(RecordWindow, BranchesFormatClickOnAResultLineStaysPut) {
    kifu_susumeru();
    kifu_susumeru();
    kifu_susumeru();
    ASSERT_EQ(play_result(kifu_resign), 0);
    kifu_modosu_to(1);
    record_window_format = 1;
    window->Refresh();
    ASSERT_EQ(record_line_count(), 4);
    window->LeftClick(5, y_of(4), false);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(kifu_current, kifu_node_at(1));
}

TEST_F(RecordWindow, ContextMenuPromotesAndDeletesTheAlternativeAfterTheCurrentMove) {
    record_window_format = 1;
    window->Refresh();
    const int char_width = QFontMetrics(window->font()).averageCharWidth();
    auto items = window->ContextItems(16 * char_width, y_of(2));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].second.toStdString(), "指定手数へ(&J)...");
    EXPECT_EQ(items[1].second.toStdString(), "消費時間を表示する(&S)");
    EXPECT_EQ(items[2].second.toStdString(), "先頭へ(&T) △８四歩(83)");
    EXPECT_EQ(items[3].second.toStdString(), "削除(&D) △８四歩(83)");
    const int modified = kifu_modified_count;
    window->OnCommand(app::CRecordWnd::kPromote);
    EXPECT_EQ(kifu_node_at(1)->child->to, 84);
    EXPECT_GT(kifu_modified_count, modified);
    items = window->ContextItems(16 * char_width, y_of(2));
    ASSERT_EQ(items.back().first, app::CRecordWnd::kDelete);
    window->OnCommand(app::CRecordWnd::kDelete);
    EXPECT_EQ(kifu_node_at(1)->child->sibling, nullptr);
    EXPECT_EQ(kifu_count_board_moves(), 2);
    // On or before the current move there is nothing to delete.
    items = window->ContextItems(5, y_of(0));
    for (const auto& item : items) EXPECT_NE(item.first, app::CRecordWnd::kDelete);
}

TEST_F(RecordWindow, BranchWindowListsAndSwitchesContinuations) {
    app::CBranchWnd branches(nullptr);
    branches.resize(200, 100);
    kifu_modosu_to(0);
    EXPECT_EQ(branch_continuations().size(), 1u);
    EXPECT_EQ(branch_window_wanted(), -1);  // display 2, one continuation
    kifu_susumeru();
    ASSERT_EQ(branch_continuations().size(), 2u);
    EXPECT_EQ(branch_window_wanted(), 1);
    EXPECT_EQ(branch_line_number(0, branch_continuations()[0]), " 1 ");
    EXPECT_EQ(branch_line_number(1, branch_continuations()[1]), " 2 ");
    EXPECT_EQ(branch_line_move(branch_continuations()[1]), "△８四歩(83)     ");
    branch_display = 1;
    kifu_modosu_to(0);
    EXPECT_EQ(branch_window_wanted(), 1);
    app_mode = shell_mode::book_editing;
    EXPECT_EQ(branch_window_wanted(), -1);
    app_mode = shell_mode::normal;
    kifu_susumeru();

    branches.LeftClick(branches.line_height() + 1);  // the variation
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(kifu_current->to, 84);
    kifu_modosu_to(1);

    // With the game flow there, the click goes through it as a move made on the board.
    std::vector<int> played;
    shell_hooks.play_record_move = [&](int from, int to) { played = {from, to}; };
    branches.LeftClick(1);
    EXPECT_EQ(played, (std::vector<int>{33, 34}));

    auto items = branches.ContextItems(branches.line_height() + 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].second.toStdString(), "先頭へ(&T) △８四歩(83)");
    branches.OnCommand(app::CBranchWnd::kPromote);
    EXPECT_EQ(branch_continuations()[0]->to, 84);
    EXPECT_EQ(branches.ContextItems(1).size(), 2u);  // the main one has no promote item
}

TEST_F(RecordWindow, ClosingTheBranchWindowTurnsAlwaysIntoNever) {
    for (int display : {1, 2}) {
        branch_display = display;
        app::CBranchWnd branches(nullptr);
        branches.show();
        branches.close();
        EXPECT_FALSE(branches.isVisible());
        EXPECT_EQ(branch_display, display == 1 ? 0 : 2);
    }
}

}  // namespace
}  // namespace quendo::test
