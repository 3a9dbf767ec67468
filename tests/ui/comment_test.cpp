// Comments and move times: the editors store into the record (CRs gone, byte limits in
// CP932), the bulk deletion, the comment window's display rules.
#include <gtest/gtest.h>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "app/appearance_dialog.h"
#include "app/commands.h"
#include "app/comment_box.h"
#include "app/comment_dialogs.h"
#include "app/comment_window.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "settings/env_file.h"
#include "shell/command_ids.h"

namespace quendo::test {
namespace {

// Each test starts on a record of three moves, with the third as the current move. The tests count
// on this: the current comment is that of move 3 until a test steps back.
class Comments : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        settings::restore_default_settings();
        notation_style = 0;
        app_mode = shell_mode::normal;
        shell_hooks = ShellHooks{};
        // The second argument is the move's time in seconds. The 65 of move 2 comes back in the
        // time editor as 1 minute 5 seconds.
        ASSERT_EQ(play("+7776FU", 5), 0);
        ASSERT_EQ(play("-3334FU", 65), 0);
        ASSERT_EQ(play("+2726FU", 10), 0);
    }
    // The filler and the hooks are globals that outlive a test, and a hook may hold references to
    // that test's locals. Clearing them here keeps a later call from reaching variables that are
    // gone.
    void TearDown() override {
        app::comment_dialog_filler = nullptr;
        shell_hooks = ShellHooks{};
        settings::restore_default_settings();
        RecordTest::TearDown();
    }
    // A move without a comment gives a null pointer, shown as "(none)", so a removed comment can
    // be told from one stored as empty text.
    static std::string comment(int n) {
        const std::string* c = kifu_comment_at(n);
        return c ? *c : std::string("(none)");
    }
};

TEST_F(Comments, DescriptionsNameTheMoveOrTheStart) {
    EXPECT_EQ(app::move_description(0, "のコメント"), "開始局面のコメント");
    EXPECT_EQ(app::move_description(2, "の消費時間"), "第2手、△３四歩(33)の消費時間");
    // Style 0 writes the square the move came from, as in (33); style 3 leaves it out.
    notation_style = 3;
    EXPECT_EQ(app::move_description(1, "のコメント"), "第1手、▲７六歩のコメント");
}

TEST_F(Comments, EditorTextLandsInTheRecordWithoutCarriageReturns) {
    // The filler works on the open dialog in place of a person. With no scripted result the dialog
    // counts as accepted, so what it types is stored.
    app::comment_dialog_filler = [](QDialog& dialog) {
        auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("comment"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText().toStdString(), "");
        edit->setPlainText(QStringLiteral("好手\r\n次の一手"));
    };
    app::edit_move_comment(2);
    // The CR is dropped and a final line end is added, so two typed lines are stored with two line
    // feeds.
    EXPECT_EQ(comment(2), "好手\n次の一手\n");
    EXPECT_EQ(app::comment_dialog_open, 0);

    // Cancel keeps it; an emptied editor removes it.
    backend.script_dialogs({2});
    // The one scripted result, 2, is used up by the first call below. The same filler then empties
    // the editor twice: the first time it is cancelled, the second time accepted.
    app::comment_dialog_filler = [](QDialog& dialog) {
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("comment"))->clear();
    };
    app::edit_move_comment(2);
    EXPECT_EQ(comment(2), "好手\n次の一手\n");
    app::edit_move_comment(2);
    EXPECT_EQ(comment(2), "(none)");
    app::edit_move_comment(0);  // the start position has a comment of its own
    EXPECT_EQ(backend.dialogs().back(), "棋譜コメントの編集");
}

TEST_F(Comments, ByteLimitCountsCp932AndATooLongTextKeepsTheOldComment) {
    // 32766 bytes with the line end the record adds: 16382 two-byte characters and one
    // single-byte one fit; one two-byte character more does not.
    std::string fits, too_long;
    // Each of these characters takes 3 bytes in this UTF-8 string but 2 in CP932: 16382 * 2 + 1
    // for the "a" + 1 for the line end = 32766. A limit on the string's own size would refuse it,
    // at 49147 bytes.
    for (int i = 0; i < 16382; ++i) fits += "あ";
    // Copied before the "a" is added: 16383 * 2 + 1 for the line end = 32767, one byte over.
    too_long = fits + "あ";
    fits += "a";
    EXPECT_TRUE(app::store_move_comment(1, fits));
    EXPECT_EQ(comment(1), fits + "\n");
    // A short comment replaces the long one, so the refused store below has a known text to leave
    // in place.
    EXPECT_TRUE(app::store_move_comment(1, "old"));
    backend.clear();
    EXPECT_FALSE(app::store_move_comment(1, too_long));
    EXPECT_EQ(backend.messages(), std::vector<std::string>{"コメント数がオーバーしました。"});
    EXPECT_EQ(comment(1), "old\n");
}

TEST_F(Comments, MoveTimeEditorStoresMinutesAndSeconds) {
    app::comment_dialog_filler = [](QDialog& dialog) {
        auto* minutes = dialog.findChild<QSpinBox*>(QStringLiteral("minutes"));
        auto* seconds = dialog.findChild<QSpinBox*>(QStringLiteral("seconds"));
        ASSERT_TRUE(minutes && seconds);
        EXPECT_EQ(minutes->value(), 1);  // 65 seconds
        EXPECT_EQ(seconds->value(), 5);
        minutes->setValue(12);
        seconds->setValue(34);
    };
    app::edit_move_time(2);
    EXPECT_EQ(kifu_node_at(2)->seconds, 12 * 60 + 34);
    // The side's total counts gote's moves only. Move 2 is gote's first, so the total equals its
    // own 754 seconds, without sente's 5 from move 1.
    EXPECT_EQ(kifu_side_time_at(2), 12 * 60 + 34);
    // The stored seconds have 16 bits: a larger time is held at the largest.
    EXPECT_TRUE(app::store_move_time(3, 2000, 0));
    // 2000 minutes would be 120000 seconds.
    EXPECT_EQ(kifu_node_at(3)->seconds, 65535);
    EXPECT_FALSE(app::store_move_time(7, 1, 0));  // no such move
}

TEST_F(Comments, MoveTimeEditorTakesTheClocksRanges) {
    kifu_node_at(2)->seconds = 0;
    app::comment_dialog_filler = [](QDialog& dialog) {
        auto* minutes = dialog.findChild<QSpinBox*>(QStringLiteral("minutes"));
        auto* seconds = dialog.findChild<QSpinBox*>(QStringLiteral("seconds"));
        EXPECT_EQ(minutes->maximum(), 1000);
        // The seconds field goes up to 60, not 59. Both fields at their largest give 60060
        // seconds, which still fits in the 16 bits.
        EXPECT_EQ(seconds->maximum(), 60);
        minutes->setValue(1000);
        seconds->setValue(60);
    };
    app::edit_move_time(2);
    EXPECT_EQ(kifu_node_at(2)->seconds, 1000 * 60 + 60);
}

TEST_F(Comments, CommentFontCommandStoresTheChoiceAndRefontsTheWindow) {
    // The window has to exist before the command runs, as the test also checks that an open window
    // takes the new font.
    app::create_comment_window(nullptr);
    app::install_appearance_commands();
    // This answers in place of the font dialog: it edits the font it is given, and true means OK.
    // TearDown does not reset it, so the test clears it after each use.
    app::font_chooser_answer = [](QFont& font) {
        font.setFamily(QStringLiteral("IPAGothic"));
        font.setPixelSize(20);
        font.setBold(true);
        return true;
    };
    EXPECT_TRUE(app::run_command(cmd::comment_font));
    app::font_chooser_answer = nullptr;
    EXPECT_EQ(comment_font.face, "IPAGothic");
    // A pixel size is stored as a negative height, 20 as -20, and bold as weight 700.
    EXPECT_EQ(comment_font.height, -20);
    EXPECT_EQ(comment_font.weight, 700);
    EXPECT_EQ(app::comment_window->edit()->font().pixelSize(), 20);
    EXPECT_TRUE(app::comment_window->edit()->font().bold());
    // Cancel keeps the font.
    app::font_chooser_answer = [](QFont& font) {
        font.setPixelSize(30);
        return false;
    };
    app::run_command(cmd::comment_font);
    app::font_chooser_answer = nullptr;
    EXPECT_EQ(comment_font.height, -20);
    delete app::comment_window;
    app::clear_command_handlers();
}

TEST_F(Comments, BulkDeletionAndTheDeleteQuestion) {
    for (int n = 0; n <= 3; ++n) kifu_add_comment(n, "c");
    // The first argument picks the range. 1 with move 1 removes the comments from the start up to
    // that move, 2 with move 3 removes from that move on, and 0 removes whatever is left.
    app::delete_comments_in_bulk(1, 1);
    EXPECT_EQ(comment(0) + comment(1), "(none)(none)");
    EXPECT_EQ(comment(2), "c\n");
    app::delete_comments_in_bulk(2, 3);
    EXPECT_EQ(comment(3), "(none)");
    EXPECT_EQ(comment(2), "c\n");
    kifu_add_comment(3, "c");
    app::delete_comments_in_bulk(0, 0);
    EXPECT_FALSE(kifu_has_comments());

    kifu_add_comment(3, "c");
    backend.script_answers({platform::Answer::no});
    // This acts on the current move, still move 3 here, and asks first; the scripted "no" leaves
    // the comment alone.
    app::delete_current_comment();
    EXPECT_EQ(comment(3), "c\n");
    app::delete_current_comment();  // unscripted: yes
    EXPECT_EQ(comment(3), "(none)");
}

TEST_F(Comments, TcpIpOpponentGetsTheCommentOnItsLastMove) {
    app_mode = shell_mode::game;
    player_type = {0, 3};  // gote plays over TCP/IP; the human (sente) is to move
    std::vector<std::string> sent;
    bool ended = false;
    // The first line is sent with success and the second fails, so one hook serves both the normal
    // case and the broken connection.
    shell_hooks.net_send_message = [&](const std::string& line) {
        sent.push_back(line);
        return sent.size() < 2;
    };
    shell_hooks.end_game = [&] { ended = true; };
    // Back to the position after move 2, gote's move, so the comment edited below is on the remote
    // opponent's last move.
    kifu_modosu_to(2);
    app::comment_dialog_filler = [](QDialog& dialog) {
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("comment"))->setPlainText("よろしく");
    };
    app::edit_move_comment(2);
    EXPECT_EQ(sent, std::vector<std::string>{"*(Net)よろしく\n"});
    app::edit_move_comment(1);  // not the current move: nothing is sent
    EXPECT_EQ(sent.size(), 1u);
    // The second send returns false, which ends the game and shows the error.
    app::edit_move_comment(2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(backend.messages().back(), "TCP/IPへの送信エラーです。対局を中止します。");
}

TEST_F(Comments, CommentWindowFollowsTheDisplaySetting) {
    app::create_comment_window(nullptr);
    ASSERT_NE(app::comment_window, nullptr);
    // With 3 the window shows only while the current move has a comment; with 2, set further down,
    // it shows even without one.
    comment_display = 3;
    kifu_add_comment(2, "二手目");
    kifu_modosu_to(1);
    app::refresh_comment_window();
    EXPECT_FALSE(app::comment_window->isVisible());
    kifu_susumeru();
    app::refresh_comment_window();
    EXPECT_TRUE(app::comment_window->isVisible());
    // The line end the record adds is not shown in the window.
    EXPECT_EQ(app::comment_window->edit()->toPlainText().toStdString(), "二手目");
    EXPECT_EQ(app::comment_window->windowTitle().toStdString(), "第2手、△３四歩(33)のコメント");
    kifu_susumeru();
    app::refresh_comment_window();
    EXPECT_FALSE(app::comment_window->isVisible());
    comment_display = 2;
    app::refresh_comment_window();
    EXPECT_TRUE(app::comment_window->isVisible());
    // Closing the window also turns the display setting to 0. Without that the next refresh would
    // bring it back.
    app::comment_window->close();
    EXPECT_FALSE(app::comment_window->isVisible());
    EXPECT_EQ(comment_display, 0);
    app::refresh_comment_window();
    EXPECT_FALSE(app::comment_window->isVisible());
    delete app::comment_window;
    // Deleting the window also resets the global pointer.
    EXPECT_EQ(app::comment_window, nullptr);
}

TEST_F(Comments, BoxDrawsAShortCommentAndLeavesALongOneToItsEdit) {
    QWidget view;
    view.resize(400, 400);
    app::create_comment_box(&view);
    auto* edit = view.findChild<app::CCommentEdit*>(QStringLiteral("CommentBoxEdit"));
    ASSERT_NE(edit, nullptr);
    const QRect box(1, 200, 150, 90);
    QImage image(400, 400, QImage::Format_RGB32);
    // The image starts black on each pass, so a white or background pixel found later was painted
    // by the call.
    auto paint = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        app::refresh_comments_dc(painter, box);
    };
    comment_display = 1;
    kifu_add_comment(3, "一行目\n二行目\n三行目");
    paint();
    // The view is never shown, so isVisible() would be false in every case; isVisibleTo() tells
    // whether the edit itself is hidden.
    EXPECT_FALSE(edit->isVisibleTo(&view));
    // The box's centre is (75, 244), so this reads (135, 274), near the lower right corner and
    // clear of three short lines.
    EXPECT_EQ(image.pixelColor(box.center() + QPoint(60, 30)), QColor(Qt::white));
    std::string long_text;
    // Forty lines in a box 90 pixels high leave about 2 pixels a line, so the text cannot fit and
    // the edit has to take over.
    for (int i = 0; i < 40; ++i) long_text += "長い行\n";
    app::store_move_comment(3, long_text);
    paint();
    EXPECT_TRUE(edit->isVisibleTo(&view));
    EXPECT_EQ(edit->geometry(), box);
    // Other displays clear the area to the background and hide the edit.
    comment_display = 3;
    paint();
    EXPECT_FALSE(edit->isVisibleTo(&view));
    const RgbColour& bg = display_colours.background;
    EXPECT_EQ(image.pixelColor(box.center()), QColor(bg.red, bg.green, bg.blue));
    // The hit test is given no rectangle: it answers for the box of the last paint, even while the
    // display is 3 and the area is blank.
    EXPECT_TRUE(app::comment_box_hit(box.left() + 1, box.top() + 1));
    EXPECT_FALSE(app::comment_box_hit(box.left() - 1, box.top()));
}

}  // namespace
}  // namespace quendo::test
