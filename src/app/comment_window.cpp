/*
 * Runs the floating window that shows the comment of the current move, and supplies the edit that
 * the view's comment box uses too. refresh_comment_window is the centre: it decides by the display
 * setting whether the window is shown, then renews text and title. Clicks lead to the functions
 * that edit or delete a comment. The user's moving and resizing go back to the settings, and
 * closing switches the display off. The refresh and clamp functions do nothing until the window is
 * created.
 */
#include "app/comment_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/comment_dialogs.h"
#include "app/record_window.h"
#include "book/book_editor.h"
#include "platform/platform.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo::app {

CCommentWnd* comment_window = nullptr;

CCommentEdit::CCommentEdit(QWidget* parent, bool in_box) : QPlainTextEdit(parent), in_box_(in_box) {
    setReadOnly(true);
    setFont(font_of_setting(comment_font));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    // Fixed colours keep the comment black on white even when the desktop theme is dark.
    setPalette(p);
    document()->setDocumentMargin(in_box ? 1 : 2);
    // The viewport covers the text area and has its own text cursor shape, so setting the arrow on
    // the edit itself would not show there.
    viewport()->setCursor(Qt::ArrowCursor);
}

// The base class is not called, so a click neither moves the caret nor starts a selection; the
// button alone decides what happens.
void CCommentEdit::mousePressEvent(QMouseEvent* event) {
    const bool box = in_box_;
    if (event->button() == Qt::LeftButton) {
        // On the view, board editing and print preview own the area under the stand.
        if (box && (app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held ||
                    app_mode == shell_mode::print_preview))
            return;
        edit_move_comment(comment_move_number());
    } else if (event->button() == Qt::RightButton) {
        if (box && (app_mode == shell_mode::game_piece_held || app_mode == shell_mode::editing ||
                    app_mode == shell_mode::editing_piece_held))
            return;
        delete_current_comment();
    }
}

CCommentWnd::CCommentWnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("CommentWindow"));
    setWindowTitle(QStringLiteral("棋譜のコメント"));
    edit_ = new CCommentEdit(this, false);
    edit_->setObjectName(QStringLiteral("CommentWindowEdit"));
    edit_->hide();
}

void CCommentWnd::SetText(const std::string& text) {
    if (text.empty()) {
        edit_->clear();
        edit_->hide();
        return;
    }
    QString q = QString::fromStdString(text);
    while (q.endsWith(QLatin1Char('\n'))) q.chop(1);
    // Equal text is left alone because setting it would reset the scroll position, and refreshes
    // also come without a change of move.
    if (edit_->toPlainText() != q) edit_->setPlainText(q);
    edit_->show();
}

void CCommentWnd::resizeEvent(QResizeEvent*) {
    edit_->setGeometry(rect());
    StorePlacement();
}

void CCommentWnd::moveEvent(QMoveEvent*) {
    StorePlacement();
}

// A window that is not visible leaves the stored rectangle as it is, so placing it during creation
// does not replace the user's setting. geometry() excludes the frame, which matches the
// setGeometry call that uses the values later.
void CCommentWnd::StorePlacement() {
    if (!isVisible()) return;
    const QRect g = geometry();
    comment_window_rect = {g.x(), g.y(), g.width(), g.height()};
}

void CCommentWnd::closeEvent(QCloseEvent* event) {
    // The close is refused and the window hidden, so the object and the global pointer stay usable
    // when a display is picked again.
    event->ignore();
    hide();
    // Closing means "no comments": they stay hidden until the user picks a display again.
    comment_display = 0;
}

// The edit fills the window and takes the clicks while it is shown. Without a comment it is hidden
// and the click lands here, which lets the user write a first one.
void CCommentWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) edit_move_comment(comment_move_number());
}

int comment_move_number() {
    // While the computer ponders, the comment of the person's position, not the prediction's.
    return shown_move_no();
}

namespace {

// In book reference mode the book's comment of the position follows the record's comment
// (book_ref_comment_text holds both), as in the view's comment box; otherwise the record's.
std::string comment_window_text() {
    std::string text = book_ref_comment_text();
    if (!text.empty()) return text;
    const std::string* own = kifu_comment_at(comment_move_number());
    return own ? *own : std::string();
}

}  // namespace

bool comment_window_wanted() {
    if (comment_display == 2) return true;
    if (comment_display != 3) return false;
    // A book comment counts as well, so in book reference mode the window can appear on a move
    // whose record has none.
    return !comment_window_text().empty();
}

void create_comment_window(QWidget* frame) {
    if (comment_window) return;
    comment_window = new CCommentWnd(frame);
    // The frame owns the window and deletes it; clearing the pointer then makes the null checks
    // work.
    QObject::connect(comment_window, &QObject::destroyed, [] { comment_window = nullptr; });
    const platform::ScreenInfo screen = platform::screen_info();
    const int offset = instance_offset();
    // The offset is added to a copy, so a second instance opens shifted without changing the
    // stored rectangle here.
    WindowRect r = comment_window_rect;
    r.x += offset;
    r.y += offset;
    if (instance_number == 1 && !platform::profile_int("Window size", "icon", 0)) {
        // A position beyond the screen is brought back per axis: on a screen 1920 wide, a stored x
        // of 2500 becomes 10 while a fitting y stays.
        if (r.x >= screen.width) r.x = 10;
        if (r.y >= screen.height) r.y = 540;
    }
    comment_window->setGeometry(std::max(0, r.x), std::max(0, r.y), std::max(60, r.width),
                                std::max(30, r.height));
    if (comment_display == 2) comment_window->show();
    refresh_comment_window();
}

void refresh_comment_window() {
    if (!comment_window) return;
    if (comment_window_wanted()) {
        if (!comment_window->isVisible()) {
            // Clamped before showing, so the window does not first appear outside the desktop. One
            // that is already visible is left where the user put it.
            clamp_comment_window();
            comment_window->show();
        }
    } else {
        comment_window->hide();
    }
    const int n = comment_move_number();
    // Text and title are renewed even while the window is hidden.
    comment_window->SetText(comment_window_text());
    comment_window->setWindowTitle(QString::fromStdString(move_description(n, "のコメント")));
    comment_window->update();
}

void clamp_comment_window() {
    if (comment_window) clamp_to_desktop(comment_window);
}

}  // namespace quendo::app
