// The mate-problem match played by mouse from the game menu: the user attacks in a problem
// of three plies (two rooks in hand, a silver guarding 6二 against the king on 6一), a move
// that does not check is refused and changes nothing, the computer answers each check with
// a king move, the mate ends the match with 詰み recorded; a check that lets the king out is
// answered too, and resigning ends the match.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/commands.h"
#include "app/main_view.h"
#include "play/tsume_match.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "shell/board_geometry.h"
#include "shell/command_ids.h"
#include "tsume/load_position.h"
#include "tsume/mate_hash.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

using platform::Answer;

class MateMatch : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        tsume_match_reply_delay_ms = 0;
        player_type = {0, 0};
        app_mode = shell_mode::normal;
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen("3k5/9/2S6/9/9/9/9/9/9 b 2R 1", p));
        kifu_clear();
        load_ref_position(p);
        cur_move_no = 0;
        save_start_position();
        custom_start_flag = 1;
    }
    void TearDown() override {
        tsume_match_reply_delay_ms = 1000;
        if (app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held)
            tsume_match_end();
        ShellTest::TearDown();
    }

    void click(view_point p) {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)),
                          Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(view, &e);
        }
    }
    static view_point centre(view_point p) { return {p.x + cell_w / 2, p.y + cell_h / 2}; }
    // The user drops a rook from sente's stand.
    void drop_rook(int square) {
        click(centre(stand_cell_pos(sente, kind_rook)));
        click(centre(square_image_pos(square)));
    }
    void start_match() {
        backend.script_answers({Answer::yes});
        ASSERT_TRUE(app::run_command(cmd::tsume_match));
        ASSERT_EQ(app_mode, shell_mode::match);
        ASSERT_NE(mate_hash, nullptr);
        EXPECT_EQ(backend.last_status(), "あなたの手番です。");
    }
    // The result move hangs after the record's current move.
    static int result_code() {
        return kifu_current && kifu_current->child ? kifu_current->child->to : -1;
    }

    QWidget* view = nullptr;
};

TEST_F(MateMatch, ChecksAreAnsweredUntilTheMate) {
    start_match();

    // A rook on 5五 does not check: refused, the turn and the board stay as they were.
    drop_rook(55);
    EXPECT_EQ(backend.last_status(), "王手でありません。");
    EXPECT_EQ(app_mode, shell_mode::match);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(ply_board[0][55], 0);
    EXPECT_EQ(teban, sente);

    // 6二飛: the king cannot take the guarded rook and steps aside to 5一 or 7一.
    drop_rook(62);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(app_mode, shell_mode::match);
    refresh_cur_pointers();
    const int king = cur_piece_list[40];
    ASSERT_TRUE(king == 51 || king == 71) << king;

    // The second rook along the first rank mates.
    drop_rook(king == 51 ? 31 : 91);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(result_code(), kifu_mated);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "詰みです。");
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(mate_hash, nullptr);
    EXPECT_EQ(normal_play, 1);
    EXPECT_FALSE(kifu_header[hdr_end_time].empty());
}

TEST_F(MateMatch, AnEscapedKingIsAnsweredAndResigningEndsTheMatch) {
    start_match();
    // 6九飛 checks from afar: the king gets out and the user is to move again.
    drop_rook(69);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(app_mode, shell_mode::match);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(result_code(), -1);
    refresh_cur_pointers();
    EXPECT_NE(cur_piece_list[40], 61);

    ASSERT_TRUE(app::run_command(cmd::resign));
    EXPECT_EQ(result_code(), kifu_resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(mate_hash, nullptr);
}

TEST_F(MateMatch, TakeBackUndoesTheCheckAndItsAnswer) {
    start_match();
    drop_rook(69);
    ASSERT_EQ(cur_move_no, 2);
    ASSERT_TRUE(app::run_command(cmd::take_back));
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(app_mode, shell_mode::match);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(ply_board[0][69], 0);
    refresh_cur_pointers();
    EXPECT_EQ(cur_piece_list[40], 61);
    // Both moves left the record: the next check starts a fresh line.
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    drop_rook(62);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(app_mode, shell_mode::match);
}

// Without a thread for the searches the match does not begin, and one that has begun ends as
// interrupted when the answer cannot be searched; the user is told each time.
TEST_F(MateMatch, NoSearchThreadIsToldAndLeavesNoMatchRunning) {
    backend.set_workers_fail(true);
    backend.script_answers({Answer::yes});
    ASSERT_TRUE(app::run_command(cmd::tsume_match));
    EXPECT_EQ(backend.messages().back(), "探索用のスレッドを作成できませんでした。");
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(mate_hash, nullptr);
    EXPECT_EQ(normal_play, 1);

    backend.set_workers_fail(false);
    start_match();
    backend.set_workers_fail(true);
    drop_rook(69);
    EXPECT_EQ(backend.messages().back(),
              "探索用のスレッドを作成できませんでした。対局を中止します。");
    EXPECT_EQ(cur_move_no, 1) << "the user's check stays in the record";
    EXPECT_EQ(result_code(), kifu_interrupt);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(mate_hash, nullptr);
}

TEST_F(MateMatch, CancelLeavesEverythingAsItWas) {
    const std::string start_time = kifu_header[hdr_start_time];
    backend.script_answers({Answer::cancel});
    ASSERT_TRUE(app::run_command(cmd::tsume_match));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(mate_hash, nullptr);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_header[hdr_start_time], start_time);
}

}  // namespace
}  // namespace quendo::test
