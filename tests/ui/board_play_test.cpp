// Two people play at the board by mouse: click-and-click and dragged moves, a capture, a
// promotion question, a drop from the stand, an illegal move refused, and a piece put back
// with the right button. Every move lands in the record and on ply 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/main_view.h"
#include "position/position_stack.h"
#include "record/kifu_tree.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

using platform::Answer;
using platform::RecordedEvent;

class BoardPlay : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        // A human's turn in a game between two people, as the game flow leaves it (with the
        // computer as gote the turn would pass to it after each move).
        player_type = {0, 0};
        app_mode = shell_mode::game;
    }

    void send(QEvent::Type type, view_point p, Qt::MouseButton button,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent e(type, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(view, &e);
    }
    void click(view_point p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, p, button, mods);
        send(QEvent::MouseButtonRelease, p, button, mods);
    }
    // Click on the piece, click on the target.
    void click_move(int from, int to) {
        click(square_centre(from));
        click(square_centre(to));
    }
    // Press on the piece, drag it and release over the target.
    void drag_move(view_point from, view_point to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    }
    static view_point square_centre(int square) {
        const view_point p = square_image_pos(square);
        return {p.x + cell_w / 2, p.y + cell_h / 2};
    }
    static view_point stand_centre(int side, int kind) {
        const view_point p = stand_cell_pos(side, kind);
        return {p.x + cell_w / 2, p.y + cell_h / 2};
    }
    int beeps() const {
        int n = 0;
        for (const RecordedEvent& e : backend.events())
            if (e.type == RecordedEvent::Type::beep) ++n;
        return n;
    }

    QWidget* view = nullptr;
};

// The question names the move in the notation chosen: the traditional text (its closing
// 不成 dropped) needs rule checking, the KIF text names the origin square.
TEST_F(BoardPlay, PromotionQuestionNamesTheMoveInTheChosenNotation) {
    struct Case {
        int style, rules;
        const char* question;
    };
    for (const Case& c :
         {Case{2, 1, "▲２二角：成りますか？"}, Case{3, 1, "▲２二角：成りますか？"},
          Case{2, 0, "▲２二角(88)：成りますか？"}, Case{0, 1, "▲２二角(88)：成りますか？"}}) {
        new_record();
        app_mode = shell_mode::game;
        notation_style = static_cast<std::uint8_t>(c.style);
        rule_check = static_cast<std::uint8_t>(c.rules);
        click_move(77, 76);
        click_move(33, 34);
        backend.script_answers({Answer::no});
        click_move(88, 22);
        ASSERT_FALSE(backend.messages().empty());
        EXPECT_EQ(backend.messages().back(), c.question) << c.style << " " << c.rules;
        EXPECT_EQ(ply_board[0][22], 0x80 | kind_bishop);
    }
}

TEST_F(BoardPlay, AGameByMouseGoesIntoTheRecord) {
    click_move(77, 76);
    EXPECT_EQ(ply_board[0][76], 0x81);
    EXPECT_EQ(ply_board[0][77], 0);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(drag_state, 0);

    drag_move(square_centre(33), square_centre(34));
    EXPECT_EQ(ply_board[0][34], 0x01);

    // The bishop takes the bishop in the zone: the person is asked and says yes.
    backend.script_answers({Answer::yes});
    click_move(88, 22);
    EXPECT_EQ(ply_board[0][22], 0x80 | kind_horse);
    ASSERT_NE(kifu_get_node(3), nullptr);
    EXPECT_EQ(kifu_get_node(3)->to, 22 | 0x80);
    EXPECT_EQ(kifu_get_node(3)->captured, 0x06);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "▲２二角：成りますか？");

    // The silver takes the horse back; each side now holds a bishop.
    click_move(31, 22);
    EXPECT_EQ(ply_board[0][22], 0x04);
    EXPECT_EQ(stand_count(sente, kind_bishop), 1);
    EXPECT_EQ(stand_count(gote, kind_bishop), 1);

    // Sente drops the bishop from the stand, by dragging.
    drag_move(stand_centre(sente, kind_bishop), square_centre(55));
    EXPECT_EQ(ply_board[0][55], 0x86);
    EXPECT_EQ(stand_count(sente, kind_bishop), 0);
    EXPECT_EQ(cur_move_no, 5);
    EXPECT_EQ(kifu_length(), 5);
    EXPECT_EQ(teban, gote);
}

TEST_F(BoardPlay, AnIllegalMoveIsRefusedAndChangesNothing) {
    click_move(77, 76);
    std::uint8_t before[board_bytes];
    std::copy(ply_board[0], ply_board[0] + board_bytes, before);
    const int beeps_before = beeps();
    // Gote's lance cannot jump over its own pawn.
    click_move(11, 15);
    EXPECT_EQ(backend.last_status(), "動きが正しくありません。");
    EXPECT_EQ(beeps(), beeps_before + 1);
    EXPECT_TRUE(std::equal(before, before + board_bytes, ply_board[0]));
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(kifu_length(), 1);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(drag_state, 0);
    // The other side's piece cannot even be lifted.
    click(square_centre(27));
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(drag_state, 0);
}

TEST_F(BoardPlay, DeclinedPromotionAndModifierKeys) {
    // 76 pawn, 34 pawn, then the bishop goes to 33 (in the zone) without promoting.
    click_move(77, 76);
    click_move(33, 34);
    backend.script_answers({Answer::no});
    click_move(88, 33);
    EXPECT_EQ(ply_board[0][33], 0x86);
    // The gold blocks the check on the king; then Shift promotes without a question.
    click_move(41, 42);
    EXPECT_EQ(cur_move_no, 4);
    const auto asked = backend.messages().size();
    click(square_centre(33));
    click(square_centre(22), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(ply_board[0][22], 0x80 | kind_horse);
    EXPECT_EQ(backend.messages().size(), asked);
}

TEST_F(BoardPlay, RightButtonPutsAHeldPieceBack) {
    click(square_centre(77));
    EXPECT_EQ(app_mode, shell_mode::game_piece_held);
    EXPECT_EQ(drag_state, 2);
    click(square_centre(77), Qt::RightButton);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(drag_state, 0);
    EXPECT_EQ(ply_board[0][77], 0x81);
    EXPECT_EQ(cur_move_no, 0);
    // The right button on an own piece shows its targets while held.
    send(QEvent::MouseButtonPress, square_centre(77), Qt::RightButton);
    EXPECT_EQ(move_hint_targets, std::vector<int>{76});
    send(QEvent::MouseButtonRelease, square_centre(77), Qt::RightButton);
    EXPECT_TRUE(move_hint_targets.empty());
}

TEST_F(BoardPlay, TheBoardScalesWithTheWindow) {
    // The view keeps its size while Shift is held, and the application takes its modifier
    // state from the last key or mouse event it delivered, perhaps an earlier test's with
    // Shift: a key press with none held first.
    QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QApplication::sendEvent(view, &none);
    QWidget* frame = application->frame();
    frame->resize(480, 380);
    QApplication::processEvents();
    const int small = cell_w;
    EXPECT_EQ(piece_size_class, fitting_size_class(view->width(), view->height()));
    frame->resize(790, 590);
    QApplication::processEvents();
    EXPECT_GT(cell_w, small);
    EXPECT_EQ(piece_size_class, fitting_size_class(view->width(), view->height()));
    // The hit test follows the new size.
    click_move(77, 76);
    EXPECT_EQ(ply_board[0][76], 0x81);
}

}  // namespace
}  // namespace quendo::test
