/*
 * Shows the comment of the current move in a rectangle of the view, either painted straight on it
 * or through a child edit laid over the same place. The choice is made anew on each painting: the
 * text is fetched, measured against the box, and the edit is then shown or hidden to match. The
 * view, the edit and the last rectangle are kept at file level, so code without a painter can ask
 * for a repaint or test a point. Text too long for the box needs the edit, so create_comment_box
 * has to run first.
 */
#include "app/comment_box.h"

#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QWidget>

#include "app/comment_window.h"
#include "app/record_window.h"
#include "book/book_editor.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

// QPointer turns null when Qt destroys the widget, so the null checks below also hold after the
// view has deleted its child edit.
QPointer<QWidget> box_view;
QPointer<CCommentEdit> box_edit;
QRect box_rect;

// Board editing and print preview draw their own things under the upper stand.
bool box_area_taken() {
    return app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held ||
           app_mode == shell_mode::print_preview;
}

// The text shown for the current move, without the line end the record keeps.
QString current_comment() {
    // Book reference mode adds the book's comment of the position.
    if (std::string book = book_ref_comment_text(); !book.empty()) {
        QString q = QString::fromStdString(book);
        while (q.endsWith(QLatin1Char('\n'))) q.chop(1);
        return q;
    }
    const std::string* text = kifu_comment_at(comment_move_number());
    if (!text) return QString();
    QString q = QString::fromStdString(*text);
    while (q.endsWith(QLatin1Char('\n'))) q.chop(1);
    return q;
}

// Measuring and drawing share this inset so that both wrap at the same width. A box of 100 by 50
// leaves 97 by 47 for text.
QRect text_rect(const QRect& box) {
    return box.adjusted(2, 2, -1, -1);
}

// Whether the text fits into the box when word-wrapped in the comment font.
bool text_fits(const QString& text, const QRect& box) {
    const QFontMetrics metrics(font_of_setting(comment_font));
    const QRect area = text_rect(box);
    // The height of 100000 leaves the wrapped text room to grow, so the result tells how tall it
    // really is.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, text);
    return needed.height() <= area.height();
}

void set_edit_shown(bool on) {
    // isHidden() equals the wanted state just when a change is needed. It reads the edit's own
    // flag, so the test also works while the view itself is not on screen.
    if (box_edit && box_edit->isHidden() == on) box_edit->setVisible(on);
}

}  // namespace

void create_comment_box(QWidget* view) {
    box_view = view;
    if (!view || box_edit) return;
    box_edit = new CCommentEdit(view, true);
    box_edit->setObjectName(QStringLiteral("CommentBoxEdit"));
    box_edit->hide();
}

void place_comment_box(const QRect& box) {
    box_rect = box;
    if (box_edit) box_edit->setGeometry(box);
}

void refresh_comments_dc(QPainter& painter, const QRect& box) {
    // Done before the early return, so the floating window follows the move even in modes where
    // the box is not painted.
    refresh_comment_window();
    if (box_area_taken()) return;
    if (box != box_rect) place_comment_box(box);
    const QString text = current_comment();
    if (comment_display == 1 && !text.isEmpty()) {
        if (!text_fits(text, box)) {
            // Setting the text again would throw the scroll position back to the top, so a plain
            // repaint leaves equal text alone.
            if (box_edit && box_edit->toPlainText() != text) box_edit->setPlainText(text);
            set_edit_shown(true);
            return;
        }
        set_edit_shown(false);
        painter.save();
        painter.fillRect(box, Qt::white);
        painter.setPen(QColor(96, 64, 32));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.setFont(font_of_setting(comment_font));
        painter.drawText(text_rect(box), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        painter.restore();
        return;
    }
    set_edit_shown(false);
    if (box_edit) box_edit->clear();
    const RgbColour& c = display_colours.background;
    painter.fillRect(box.adjusted(0, 0, 1, 1), QColor(c.red, c.green, c.blue));
}

void refresh_comments() {
    refresh_comment_window();
    // This just schedules a paint event; the drawing itself happens when the view's painting
    // reaches refresh_comments_dc.
    if (box_view) box_view->update(box_rect.adjusted(0, 0, 1, 1));
}

void hide_comment_edit() {
    set_edit_shown(false);
}

bool comment_box_hit(int x, int y) {
    return box_rect.contains(x, y);
}

void apply_comment_font() {
    const QFont font = font_of_setting(comment_font);
    if (box_edit) box_edit->setFont(font);
    if (comment_window) comment_window->edit()->setFont(font);
    refresh_comments();
}

}  // namespace quendo::app
