// Board editing by mouse and menu: every change is committed as the record's start
// position at once, and a change that would leave an impossible position is refused with
// the reason and leaves the board, the start position and the record as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

#include "app/branch_window.h"
#include "app/commands.h"
#include "app/main_view.h"
#include "app/record_window.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "record/record_state.h"
#include "shell/board_edit_ops.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "shell/command_ids.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

class BoardEdit : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A record read by an earlier test may have turned the board, and the cases place
        // pieces as sente sitting at the bottom.
        rotated_board = 0;
        start();
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        kifu_clear_modified();
    }

    void click(view_point p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, mods);
            QApplication::sendEvent(view, &e);
        }
    }
    static view_point square_centre(int square) {
        const view_point p = square_image_pos(square);
        return {p.x + cell_w / 2, p.y + cell_h / 2};
    }
    static view_point box_centre() {
        const view_rect r = piece_box_rect();
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }
    static bool ply0_is_start_position() {
        return std::equal(start_position.board, start_position.board + board_bytes, ply_board[0]) &&
               start_position.side_to_move == teban;
    }

    QWidget* view = nullptr;
};

TEST_F(BoardEdit, EnteringKeepsTheShownPositionAsTheNewStart) {
    // Two moves played by two people (against the computer the game would pass the turn
    // to it), then editing starts at move 2.
    player_type = {0, 0};
    app_mode = shell_mode::game;
    for (auto [from, to] : {std::pair{77, 76}, std::pair{33, 34}}) {
        click(square_centre(from));
        click(square_centre(to));
    }
    ASSERT_EQ(cur_move_no, 2);
    app_mode = shell_mode::normal;
    kifu_add_comment(2, "kept\n");
    // Cancelling the save question leaves the record alone.
    backend.script_answers({platform::Answer::cancel});
    ASSERT_TRUE(app::run_command(cmd::board_edit));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(kifu_length(), 2);
    // The moves are not saved: editing discards them.
    backend.script_answers({platform::Answer::no});
    ASSERT_TRUE(app::run_command(cmd::board_edit));
    EXPECT_EQ(app_mode, shell_mode::editing);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_length(), 0);
    EXPECT_EQ(ply_board[0][76], 0x81);
    EXPECT_TRUE(ply0_is_start_position());
    ASSERT_NE(kifu_comment_at(0), nullptr);
    EXPECT_EQ(*kifu_comment_at(0), "kept\n");
    EXPECT_EQ(record_name, "(新規棋譜)");
}

TEST_F(BoardEdit, MovesBetweenSquaresBoxAndStandsAreCommitted) {
    begin_board_edit();
    // A pawn into the box, then back from the box onto another square.
    click(square_centre(77));
    EXPECT_EQ(app_mode, shell_mode::editing_piece_held);
    click(box_centre());
    EXPECT_EQ(app_mode, shell_mode::editing);
    EXPECT_EQ(ply_board[0][77], 0);
    EXPECT_EQ(box_count(kind_pawn), 1);
    EXPECT_EQ(teai, 10);
    EXPECT_TRUE(ply0_is_start_position());

    const view_point pawn = box_cell_pos(kind_pawn);
    click({pawn.x + 5, pawn.y + 5});
    click(square_centre(75));
    EXPECT_EQ(ply_board[0][75], 0x81);
    EXPECT_EQ(box_count(kind_pawn), 0);
    EXPECT_TRUE(ply0_is_start_position());

    // A knight onto rank 2 could never move: it is promoted.
    click(square_centre(29));
    click(square_centre(12));
    EXPECT_EQ(ply_board[0][12], 0x80 | kind_promoted_knight);

    // A board piece onto gote's (upper) stand goes into gote's hand unpromoted.
    const view_rect upper = upper_stand_rect();
    click(square_centre(12));
    click({upper.left + 10, upper.top + 10});
    EXPECT_EQ(stand_count(gote, kind_knight), 1);
    EXPECT_TRUE(ply0_is_start_position());

    end_board_edit();
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(BoardEdit, ImpossiblePositionsAreRefusedAndChangeNothing) {
    begin_board_edit();
    // Sente's pawn takes gote's lance on 11 and is promoted there; right clicks then turn
    // it through gote's pawn and gote's tokin, and the next turn would give sente a pawn on
    // its last rank.
    click(square_centre(17));
    click(square_centre(11));
    EXPECT_EQ(ply_board[0][11], 0x80 | kind_tokin);
    EXPECT_EQ(stand_count(sente, kind_lance), 1);
    click(square_centre(11), Qt::RightButton);
    EXPECT_EQ(ply_board[0][11], 0x01);
    click(square_centre(11), Qt::RightButton);
    EXPECT_EQ(ply_board[0][11], kind_tokin);

    position_snapshot before = start_position;
    const auto messages = backend.messages().size();
    click(square_centre(11), Qt::RightButton);
    EXPECT_EQ(ply_board[0][11], kind_tokin);
    ASSERT_EQ(backend.messages().size(), messages + 1);
    EXPECT_EQ(backend.messages().back(), "行き所のない駒があります。");
    EXPECT_TRUE(std::equal(before.board, before.board + board_bytes, start_position.board));
    EXPECT_TRUE(ply0_is_start_position());

    // Two kings of one side: the position goes back whole.
    position_snapshot shown;
    save_position_snapshot(shown);
    ply_board[0][51] = 0x80 | kind_king;
    EXPECT_FALSE(commit_or_restore(shown));
    EXPECT_EQ(backend.messages().back(), setup_error_text(two_kings_of_one_side));
    EXPECT_EQ(ply_board[0][51], kind_king);
    EXPECT_TRUE(ply0_is_start_position());
}

TEST_F(BoardEdit, CtrlAndShiftMoveWholeGroups) {
    begin_board_edit();
    const view_rect upper = upper_stand_rect();
    const view_point on_upper{upper.left + 10, upper.top + 10};
    // Ctrl alone: every sente pawn goes to gote's hand.
    click(square_centre(77));
    click(on_upper, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(stand_count(gote, kind_pawn), 9);
    EXPECT_EQ(ply_board[0][17], 0);
    EXPECT_EQ(ply_board[0][13], 0x01);
    // Ctrl and Shift: every sente piece but the king.
    click(square_centre(39));
    click(on_upper, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    for (int sq = 11; sq <= 99; ++sq) {
        if (is_board_square(sq) && is_sente_piece(ply_board[0][sq])) {
            EXPECT_EQ(ply_board[0][sq], 0x80 | kind_king) << sq;
        }
    }
    EXPECT_EQ(stand_count(gote, kind_rook), 1);
    EXPECT_EQ(stand_count(gote, kind_gold), 2);
    EXPECT_TRUE(ply0_is_start_position());
    // A king cannot go onto a stand: the beep, and nothing changes.
    click(square_centre(59));
    click(on_upper);
    EXPECT_EQ(ply_board[0][59], 0x80 | kind_king);
    EXPECT_EQ(app_mode, shell_mode::editing);
}

TEST_F(BoardEdit, MenuOperations) {
    begin_board_edit();
    edit_all_to_box();
    EXPECT_EQ(box_count(kind_pawn), 18);
    EXPECT_EQ(box_count(kind_king), 2);
    edit_even_start();
    EXPECT_EQ(teai, 0);
    EXPECT_EQ(ply_board[0][59], 0x80 | kind_king);
    // Changing the side to move on the even start makes a custom start.
    edit_change_turn();
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(custom_start_flag, 1);
    EXPECT_TRUE(ply0_is_start_position());
    // Turning the board round takes the players with their pieces.
    player_names = {"後手の人", "先手の人"};
    edit_swap_sides_op();
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(player_names[1], "後手の人");
    EXPECT_EQ(player_names[0], "先手の人");
    EXPECT_TRUE(ply0_is_start_position());
    player_names = {};
}

TEST_F(BoardEdit, RecordAndBranchWindowsStepAsideWhileEditing) {
    app::show_record_window(true);
    branch_display = 1;
    app::refresh_branch_window();
    ASSERT_TRUE(app::record_window->isVisible());
    ASSERT_TRUE(app::branch_window->isVisible());
    app::run_command(cmd::board_edit);
    ASSERT_EQ(app_mode, shell_mode::editing);
    EXPECT_FALSE(app::record_window->isVisible());
    EXPECT_FALSE(app::branch_window->isVisible());
    // The record window's setting stays, so an exit while editing remembers it.
    EXPECT_EQ(record_window_shown, 1);
    app::run_command(cmd::board_edit);
    ASSERT_EQ(app_mode, shell_mode::normal);
    EXPECT_TRUE(app::record_window->isVisible());
    EXPECT_TRUE(app::branch_window->isVisible());
}

TEST_F(BoardEdit, RightClickOnAStandPieceChangesItsSide) {
    begin_board_edit();
    edit_tsume_layout();  // every piece but the kings in gote's hand
    auto rooks_of = [](int side) {
        int n = 0;
        for (int h = first_hand_slot; h < hand_end[0]; ++h)
            if (ply_board[0][h] == make_piece(side, kind_rook)) ++n;
        return n;
    };
    ASSERT_EQ(rooks_of(gote), 2);
    const view_point cell = stand_cell_pos(gote, kind_rook);
    const auto menu = view_right_down(cell.x + cell_w / 2, cell.y + cell_h / 2, {});
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(rooks_of(gote), 1);
    EXPECT_EQ(rooks_of(sente), 1);
    EXPECT_TRUE(ply0_is_start_position());
}

}  // namespace
}  // namespace quendo::test
