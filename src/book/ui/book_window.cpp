/*
 * Shows the current book position in a tool window and turns clicks into book edits. Painting asks
 * the book editor for a fresh model of the lines each time, and the mouse handlers use the same
 * row height and column width to find what was hit. The global book_window points to the one open
 * window and is cleared before that window is deleted, so the free functions at the end do nothing
 * once it is closing. Closing also ends reference mode or book editing.
 */
#include "book/ui/book_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/dialogs.h"
#include "app/record_window.h"
#include "book/book_editor.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "book/ui/book_dialogs.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/apply_move.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "settings/settings.h"

namespace quendo::app {

CBookWnd* book_window = nullptr;

namespace {

QColor mark_colour(int mark) {
    switch (mark) {
        case book_good:
            return QColor(0, 255, 0);
        case book_bad:
            return QColor(255, 128, 128);
        case book_dubious:
            return QColor(255, 255, 0);
        default:
            return QColor(0, 255, 255);
    }
}

// The background of an own evaluation; invalid for the default.
QColor eval_colour(int e) {
    switch (e) {
        case 2:
            return QColor(192, 192, 192);
        case 3:
            return QColor(128, 255, 128);
        case 4:
            return QColor(255, 192, 192);
        case 5:
        case 7:
            return QColor(0, 255, 0);
        case 6:
        case 8:
            return QColor(255, 128, 128);
        default:
            return QColor();
    }
}

// Holding a piece is a separate shell mode but still counts as editing, so the window accepts
// clicks in both.
bool editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

}  // namespace

CBookWnd::CBookWnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("BookWindow"));
    setWindowTitle(QStringLiteral("定跡 0手"));
    setFont(font_of_setting(record_font));
}

// Painting multiplies by this height and the click handlers divide by it, so it must never be 0.
int CBookWnd::row_height() const {
    const QFontMetrics m(font());
    return std::max(1, m.height() + m.leading() + 3);
}

int CBookWnd::char_width() const {
    return std::max(1, QFontMetrics(font()).averageCharWidth());
}

void CBookWnd::UpdateTitle() {
    setWindowTitle(QString::fromStdString(book_window_title()));
}

void CBookWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor grey(224, 224, 224);
    const QColor background = book_reference_mode ? grey : QColor(Qt::white);
    p.fillRect(rect(), background);
    p.setPen(Qt::black);
    const book_window_model model = book_window_lines();
    if (!model.loaded) return;
    const int h = row_height(), w = char_width();
    // Draws text at a pixel x and a line number. The fill covers only the width of the text, and
    // an invalid colour leaves the background as it is.
    auto text_at = [&](int x, int row, const std::string& text, QColor fill = QColor()) {
        const QString s = QString::fromStdString(text);
        const QRect r(x, row * h, QFontMetrics(font()).horizontalAdvance(s), h);
        if (fill.isValid()) p.fillRect(r, fill);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    if (!model.has_node) {
        text_at(1, 0, "（登録なし）            ");
        return;
    }
    for (int i = 0; i < static_cast<int>(model.rows.size()); ++i) {
        const book_window_row& row = model.rows[static_cast<std::size_t>(i)];
        if (!row.live) {
            text_at(1, i, row.text);
            continue;
        }
        // The first three bytes of a live row are its number column, so they must be single-byte
        // characters, and substr(3) throws if the text is shorter. The mark goes at column 3 and
        // the rest at column 9; with a width of 8 that is x = 25 and x = 73. LeftClick depends on
        // the same columns.
        const std::string number = row.text.substr(0, 3);
        text_at(1, i, number);
        text_at(3 * w + 1, i, row.mark, mark_colour(row.mark_code));
        text_at(9 * w + 1, i, row.text.substr(3));
    }
    // These lines have fixed places below the 16 move rows, in the area where LeftClick opens the
    // position dialog.
    text_at(1, 17, model.eval_text, model.eval_code ? eval_colour(model.eval_code) : QColor());
    text_at(1, 18, model.bookmark_text, model.has_bookmark ? QColor(0, 255, 0) : QColor());
    if (!model.flags_text.empty()) text_at(1, 19, model.flags_text, QColor(128, 255, 128));
}

// Finds the row from y: with a row height of 16, y = 40 is row 2, and y from 256 on is the
// information area. Outside editing, while the tree is running or without a current node, the
// click is ignored.
void CBookWnd::LeftClick(int x, int y) {
    if (!editing() || book_tree_running || !book_editor_node) return;
    const int row = y / row_height();
    if (row >= 16) {
        EditPositionInfo();
        return;
    }
    if (busy_state != busy_kind::idle) {
        platform::play_warning_beep();
        return;
    }
    const int move = book_window_row_move(row);
    if (!move) return;
    const int w = char_width();
    // Columns 3 to 8 hold the mark and a click there changes it; a click elsewhere on the row
    // plays the move. With a width of 8 the mark covers x from 24 to 71.
    if (x < 3 * w || x >= 9 * w)
        book_edit_move(move, sound_slide);
    else
        book_window_cycle_mark(row);
    refresh_record_window();
}

// Needs a current node, which LeftClick checks before calling. Nothing is changed unless the
// dialog is accepted.
void CBookWnd::EditPositionInfo() {
    book_node* node = book_editor_node;
    CPositionInfoDlg dialog(this, node->eval, node->flags & book_flag_file1,
                            node->flags & book_flag_file9, teai);
    if (platform::run_modal(dialog, "形勢・端歩情報の設定") != QDialog::Accepted) return;
    const int flags =
        (dialog.file1() ? book_flag_file1 : 0) | (dialog.file9() ? book_flag_file9 : 0);
    // Only the low two bits are replaced: flags of 7 keep 4 before the two answers are put in.
    // This relies on both edge flags lying in those two bits.
    node->flags = static_cast<std::uint8_t>((node->flags & ~3) | flags);
    // Only the edge flags are handed on to the later positions; the evaluation below is set on
    // this node alone.
    if (dialog.below()) book_set_edge_flags(node, dialog.file1(), dialog.file9());
    node->eval = static_cast<std::uint8_t>(dialog.eval());
    book_set_modified();
    update();
    update_frame_title();
}

// Remembers the clicked row for OnCommand, which receives only a command id. The row is reset
// first, so when there is no menu OnCommand finds -1 and does nothing.
std::vector<std::pair<int, QString>> CBookWnd::ContextItems(int y) {
    std::vector<std::pair<int, QString>> items;
    row_ = -1;
    if (!editing() || book_tree_running) return items;
    const int row = y / row_height();
    for (const auto& [id, text] : book_window_popup(row))
        items.push_back({id, QString::fromStdString(text)});
    if (!items.empty()) row_ = row;
    return items;
}

void CBookWnd::OnCommand(int id) {
    if (row_ < 0 || !book_editor_node) return;
    switch (id) {
        case kTop:
            book_top(book_editor_node, row_);
            break;
        case kBottom:
            book_bottom(book_editor_node, row_);
            break;
        case kDelete: {
            const auto items = book_window_popup(row_);
            // The question names the move, taken from the last popup item as the text after its
            // first blank; without a blank the whole text is used. The delete command must
            // therefore stay last in the popup.
            std::string text = items.empty() ? std::string() : items.back().second;
            if (const std::size_t blank = text.find(' '); blank != std::string::npos)
                text = text.substr(blank + 1);
            platform::play_warning_beep();
            if (platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                       text + "以降を削除しますか？",
                                       "定跡の削除") != platform::Answer::yes)
                return;
            book_window_delete(row_);
            refresh_record_window();
            return;
        }
        default:
            return;
    }
    book_set_modified();
    update();
    update_frame_title();
}

void CBookWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftClick(at.x(), at.y());
    } else if (event->button() == Qt::RightButton) {
        // ContextItems takes window coordinates to find the row, while the menu is placed in
        // screen coordinates. A negative id means that nothing was chosen.
        const int id =
            exec_popup_menu(this, ContextItems(at.y()), event->globalPosition().toPoint());
        if (id >= 0) OnCommand(id);
    }
}

void CBookWnd::keyPressEvent(QKeyEvent* event) {
    // The view's keys keep working while this window is active.
    if (QWidget* owner = parentWidget()) {
        // sendEvent delivers at once and does not take ownership, so the copy can live on the
        // stack.
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(owner, &copy);
    }
}

void CBookWnd::resizeEvent(QResizeEvent*) {
    StorePlacement();
}

void CBookWnd::moveEvent(QMoveEvent*) {
    StorePlacement();
}

// Qt can also send move and resize events while the window is hidden; those are ignored so that
// they do not overwrite the stored place.
void CBookWnd::StorePlacement() {
    if (!isVisible()) return;
    const QRect g = geometry();
    book_window_rect = {g.x(), g.y(), g.width(), g.height()};
}

// Reference mode ends without a question. In editing mode the user may be asked about saving, and
// a refusal ignores the event, which keeps both the window and the editing session.
void CBookWnd::closeEvent(QCloseEvent* event) {
    if (book_reference_mode) {
        book_ref_end(true);
    } else if (editing()) {
        if (!book_edit_confirm_close("定跡編集の終了",
                                     "定跡(" + book_edit_path + ")を保存しますか？")) {
            event->ignore();
            return;
        }
        // Leaving closes this window: hand it to the event loop instead of deleting it
        // inside its own close.
        book_window = nullptr;
        book_edit_leave(true);
        refresh_record_window();
    }
    event->accept();
    book_window = nullptr;
    // The object is deleted only when control is back in the event loop, so it outlives this
    // handler. A repeated deleteLater on the same object does no harm.
    deleteLater();
}

// Keeps a single window: one that exists is only shown again and stays where it is.
void book_window_open(QWidget* frame) {
    if (book_window) {
        book_window->show();
        return;
    }
    book_window = new CBookWnd(frame);
    const platform::ScreenInfo screen = platform::screen_info();
    const int offset = instance_offset();
    WindowRect r = book_window_rect;
    r.x += offset;
    r.y += offset;
    // Only the first instance is fitted to the screen. On a height of 1080, a window at y = 900
    // with height 300 moves up to 780. One taller than the screen gets a negative y here, which
    // the limit below turns into 0.
    if (instance_number == 1) {
        if (r.x >= screen.width - 10) r.x = 10;
        if (r.y >= screen.height - 10) r.y = 230;
        if (r.y + r.height > screen.height) r.y = screen.height - r.height;
    }
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    book_window->setGeometry(r.x, r.y, std::max(40, r.width), std::max(30, r.height));
    book_window->show();
}

// Clears the pointer first and hides the window at once, but defers the deletion, so this may be
// called from one of the window's own event handlers.
void book_window_close() {
    if (!book_window) return;
    CBookWnd* w = book_window;
    book_window = nullptr;
    w->hide();
    w->deleteLater();
}

void book_window_refresh() {
    if (!book_window) return;
    book_window->UpdateTitle();
    book_window->update();
}

// Changes only the visibility: the window object and the pointer remain, unlike in
// book_window_close.
void show_book_window(bool on) {
    if (book_window) book_window->setVisible(on);
}

}  // namespace quendo::app
