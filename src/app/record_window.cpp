#include "app/record_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/branch_window.h"
#include "app/commands.h"
#include "app/comment_dialogs.h"
#include "app/dialogs.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "play/replay.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/kifu_tree.h"
#include "shell/command_ids.h"
#include "shell/record_window_lines.h"

namespace quendo::app {

// Null until create_record_window has run and again once the window is destroyed, so the free
// functions test it before use.
CRecordWnd* record_window = nullptr;

namespace {

// The constructor takes its font from here, so this has to be set before a window is created.
QFont record_qfont;

QColor colour_of(const RgbColour& c) {
    return QColor(c.red, c.green, c.blue);
}

QColor shade_colour(LineShade shade) {
    const RgbColour& current = display_colours.last_move;
    const RgbColour& variation = display_colours.variation;
    switch (shade) {
        case LineShade::current:
            return colour_of(current);
        case LineShade::current_on_variation: {
            // The current colour darkened by half the variation colour's distance from
            // white, so the current move still shows that it lies on a variation.
            auto mix = [](int c, int v) { return std::max(0, c - (255 - v) / 2); };
            // Worked per channel: a current red of 200 with a variation red of 155 gives 200 -
            // (255 - 155) / 2 = 150. A white variation colour leaves the current colour as it is,
            // and the floor of 0 keeps dark colours valid.
            return QColor(mix(current.red, variation.red), mix(current.green, variation.green),
                          mix(current.blue, variation.blue));
        }
        case LineShade::variation:
            return colour_of(variation);
        case LineShade::white:
            break;
    }
    return Qt::white;
}

bool both_players_human() {
    return player_type[0] == player_human && player_type[1] == player_human;
}

}  // namespace

// A height or weight of 0 keeps Qt's default. The sign of the height is dropped and the number is
// taken as whole pixels, unlike the print fonts, which count in tenths. The style hint steers Qt
// to a fixed-pitch substitute when the family is not available.
QFont font_of_setting(const font_setting& setting) {
    QFont font(QString::fromStdString(platform::font_family_for(setting.face)));
    font.setStyleHint(QFont::TypeWriter);
    if (setting.height != 0) font.setPixelSize(std::abs(setting.height));
    if (setting.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(setting.weight, 100, 900)));
    font.setItalic(setting.italic != 0);
    return font;
}

CRecordWnd::CRecordWnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("RecordWindow"));
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(record_qfont);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    // Runs when the user scrolls or turns the wheel. Refresh and ResetScroll block the bar's
    // signals and set first_line_ themselves.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == first_line_) return;
        first_line_ = value;
        update();
    });
    setWindowTitle(QStringLiteral("棋譜 0手"));
}

// At least 1, because visible_lines divides by it and ShownLines uses it as its loop step.
int CRecordWnd::line_height() const {
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

// Counts whole lines only: a height of 100 with lines of 15 gives 6, while ShownLines also
// supplies the seventh, which is cut off at the bottom.
int CRecordWnd::visible_lines() const {
    return height() / line_height();
}

int CRecordWnd::average_char_width() const {
    return std::max(1, QFontMetrics(font()).averageCharWidth());
}

// Call this after any change to the record, the current move, the font or the height: the top
// line, the range of the bar and the title all depend on them.
void CRecordWnd::Refresh() {
    const int n = record_line_count();
    const int c = record_current_line();
    const int v = visible_lines();
    first_line_ = record_first_visible(n, c, v);
    {
        // Without the blocker, a shrinking range could clamp the bar's old value and emit
        // valueChanged, which would overwrite the first_line_ just computed before setValue reads
        // it.
        const QSignalBlocker block(scroll_);
        scroll_->setRange(0, record_scroll_max(n, v));
        // One line less than the view, so a page step keeps one line of the previous page in
        // sight.
        scroll_->setPageStep(std::max(1, v - 1));
        scroll_->setValue(first_line_);
    }
    // The heading counts as a line too: 20 moves need 21 lines, so the bar shows with 20 visible
    // lines and hides with 21.
    scroll_->setVisible(v < n + 1);
    setWindowTitle(QString::fromStdString(record_window_title()));
    update();
}

// Goes back to the heading wherever the current move is, whereas Refresh derives the top line from
// it.
void CRecordWnd::ResetScroll() {
    first_line_ = 0;
    const QSignalBlocker block(scroll_);
    scroll_->setRange(0, record_scroll_max(record_line_count(), visible_lines()));
    scroll_->setValue(0);
    setWindowTitle(QString::fromStdString(record_window_title()));
    update();
}

void CRecordWnd::MoveBy(int dx, int dy) {
    move(pos() + QPoint(dx, dy));
}

void CRecordWnd::ClampToDesktop() {
    clamp_to_desktop(this);
}

std::vector<QString> CRecordWnd::ShownLines() const {
    const RecordFormat format = static_cast<RecordFormat>(record_window_format);
    const int last = record_line_count();
    const int h = line_height();
    std::vector<QString> lines;
    for (int line = first_line_, y = 0; line <= last && y < height(); ++line, y += h)
        lines.push_back(QString::fromStdString(line == 0 ? record_heading(format)
                                                         : record_move_line(line, format)));
    return lines;
}

void CRecordWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const int h = line_height();
    const int text_width = scroll_->isVisible() ? width() - scroll_->width() : width();
    p.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    const std::vector<QString> lines = ShownLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = first_line_ + static_cast<int>(i);
        const int y = static_cast<int>(i) * h;
        const QString& q = lines[i];
        // The shade ends with the text instead of filling the row. The extra pixel matches the
        // left indent of the text, and the cap keeps the shade out from under the scroll bar.
        const int w = std::min(text_width, metrics.horizontalAdvance(q) + 1);
        p.fillRect(QRect(0, y, w, h), shade_colour(record_line_shade(line)));
        p.setPen(Qt::black);
        p.drawText(QRect(1, y, text_width - 1, h), Qt::AlignLeft | Qt::AlignVCenter, q);
    }
}

// An open comment dialog swallows the click silently, while a busy program answers with a beep.
// Shift is tested before the mode, so comment editing is reached in every mode.
void CRecordWnd::LeftClick(int x, int y, bool shift) {
    if (comment_dialog_open) return;
    if (busy_state != busy_kind::idle) {
        platform::play_warning_beep();
        return;
    }
    const int line = line_at(y);
    const int n = record_line_count();
    if (line > n) return;
    if (line > 0 && !kifu_node_at(line)) return;
    if (shift) {
        edit_move_comment(line);
        return;
    }
    // A game between two people lets the record be stepped as outside a game.
    const shell_mode mode =
        app_mode == shell_mode::game && both_players_human() ? shell_mode::normal : app_mode;
    if (mode == shell_mode::normal || mode == shell_mode::replay) {
        if (record_window_format == 1 && kifu_has_other_lines()) {
            kifu_node* target =
                record_click_target(line, record_click_column(x, average_char_width()));
            // Without a node under the click, or on the heading, the line number alone decides.
            if (line == 0 || !target) {
                // With branches shown, one line can hold several moves. A click on the current
                // line still jumps when its column belongs to another node than the one on the
                // current path.
                if (line != cur_move_no) record_jump_to(line);
            } else if (line != cur_move_no || target != kifu_node_at(line)) {
                record_jump_to_node(target);
            }
        } else {
            // In this branch a click on the current line or on a result entry does nothing, and
            // the refresh below is skipped too.
            const kifu_node* node = kifu_node_at(line);
            if (line == cur_move_no || (line > 0 && node && node->is_result())) return;
            record_jump_to(line);
        }
        Refresh();
    } else if (mode == shell_mode::book_editing) {
        // Book editing steps through the book's own moves along the record.
        if (line != cur_move_no && replay_hooks.book_go_to) replay_hooks.book_go_to(line);
    }
}

std::vector<std::pair<int, QString>> CRecordWnd::ContextItems(int x, int y) {
    std::vector<std::pair<int, QString>> items;
    // Cleared first, so that OnCommand cannot act on a node left over from an earlier menu.
    target_ = nullptr;
    if (busy_state != busy_kind::idle) return items;
    const bool human_game = app_mode == shell_mode::game && both_players_human();
    const bool editable =
        human_game || app_mode == shell_mode::normal || app_mode == shell_mode::book_editing;
    if (editable) {
        const int line = line_at(y);
        if (line > cur_move_no && line <= record_line_count()) {
            const int column =
                record_window_format == 1 ? record_click_column(x, average_char_width()) : 1;
            target_ = record_click_target(line, column);
        }
    }
    const bool jump = app_mode != shell_mode::game && app_mode != shell_mode::game_piece_held &&
                      app_mode != shell_mode::book_editing &&
                      app_mode != shell_mode::book_piece_held && record_line_count() > 0;
    if (jump) items.push_back({kJump, QStringLiteral("指定手数へ(&J)...")});
    const bool marks = bookmark_count() > 0;
    if (marks) items.push_back({kBookmark, QStringLiteral("しおりへ移動(&B)...")});
    if (record_window_format == 1)
        items.push_back({kTimes, QStringLiteral("消費時間を表示する(&S)")});
    else
        items.push_back({kBranches, QStringLiteral("分岐を表示する(&H)")});
    if (target_) {
        const QString text = QString::fromStdString(record_move_text(target_, 0)).trimmed();
        const kifu_node* parent = kifu_parent(target_);
        // The first child already leads its siblings, so moving to the front is offered for the
        // others alone.
        if (parent && parent->child != target_)
            items.push_back({kPromote, QStringLiteral("先頭へ(&T) ") + text});
        items.push_back({kDelete, QStringLiteral("削除(&D) ") + text});
    }
    // The format switch alone does not justify a menu. During a game without a target the list is
    // emptied even when bookmarks exist; in book editing the bookmarks are enough to keep it.
    if (!jump && !target_ && !(marks && app_mode == shell_mode::book_editing)) items.clear();
    return items;
}

void CRecordWnd::OnCommand(int id) {
    switch (id) {
        case kJump:
            run_command(cmd::go_to_move);
            break;
        case kBulkDelete:
            delete_comments_dialog();
            break;
        case kBookmark:
            run_command(cmd::bookmark_go);
            break;
        case kTimes:
        case kBranches:
            // The menu offers the format that is not in use, so the chosen id names the new one: 1
            // with branches, 0 with times.
            record_window_format = id == kBranches ? 1 : 0;
            update();
            break;
        case kDelete:
        case kPromote:
            if (!target_) return;
            if (id == kDelete)
                kifu_delete_variation(target_);
            else
                kifu_promote_variation(target_);
            // The node is not kept past the edit. A further delete or promote needs a new menu to
            // set a target, or it returns at the test above.
            target_ = nullptr;
            AfterRecordEdit();
            break;
        default:
            break;
    }
}

// The count goes up before the windows and the title are brought up to date, so they already see
// the edit as made.
void CRecordWnd::AfterRecordEdit() {
    ++kifu_modified_count;
    Refresh();
    refresh_branch_window();
    update_frame_title();
}

void CRecordWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftClick(at.x(), at.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
    } else if (event->button() == Qt::RightButton) {
        const int id =
            exec_popup_menu(this, ContextItems(at.x(), at.y()), event->globalPosition().toPoint());
        if (id >= 0) OnCommand(id);
    }
}

// One wheel notch is 120 units and moves one line; 240 units away from the user go two lines
// towards the heading. The bar limits the value to its range, and its signal updates first_line_.
void CRecordWnd::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    scroll_->setValue(scroll_->value() - steps);
}

void CRecordWnd::resizeEvent(QResizeEvent*) {
    // No layout manages the bar, so it is placed along the right edge by hand at each change of
    // size.
    scroll_->setGeometry(width() - scroll_->sizeHint().width(), 0, scroll_->sizeHint().width(),
                         height());
    StorePlacement();
    Refresh();
}

int CRecordWnd::scroll_width() const {
    return scroll_->sizeHint().width();
}

int CRecordWnd::maximised_width() const {
    if (record_window_format == 1) return platform::screen_info().width;
    return 45 * average_char_width();
}

void CRecordWnd::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized))
        return;
    // Maximising widens the list in place: the position and the height stay.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // This raises another state change event, which returns at the test above because the
    // maximised flag is gone by then. The normal geometry is read beforehand, while it still
    // describes the window before maximising.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(normal.x(), normal.y(), maximised_width(), normal.height());
}

void CRecordWnd::moveEvent(QMoveEvent*) {
    StorePlacement();
}

void CRecordWnd::StorePlacement() {
    // While the window is hidden its geometry is not recorded, so the placing in
    // create_record_window leaves the stored rectangle alone.
    if (!isVisible()) return;
    const QRect g = geometry();
    record_window_rect = {g.x(), g.y(), g.width(), g.height()};
}

// The close is refused and the window merely hidden, so the object and the global pointer stay
// valid for show_record_window.
void CRecordWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    record_window_shown = 0;
}

// Right and bottom are corrected first and left and top last, so the top left corner wins for a
// window larger than the screen: 900 wide on 800 moves to -100 and then to 0. The + 1 is there
// because QRect::right() is the last column inside the rectangle.
void clamp_to_desktop(QWidget* window) {
    const platform::ScreenInfo screen = platform::screen_info();
    QRect g = window->geometry();
    if (g.right() + 1 > screen.width) g.moveLeft(screen.width - g.width());
    if (g.bottom() + 1 > screen.height) g.moveTop(screen.height - g.height());
    if (g.left() < 0) g.moveLeft(0);
    if (g.top() < 0) g.moveTop(0);
    window->move(g.topLeft());
}

void init_record_font() {
    record_qfont = font_of_setting(record_font);
    if (record_window) {
        record_window->setFont(record_qfont);
        // A new font changes the line height, and with it the number of visible lines and the
        // scroll range.
        record_window->Refresh();
    }
}

int record_window_least_width() {
    // Wide enough for the heading and the time column of the times format, beside the bar.
    const QScrollBar bar(Qt::Vertical);
    return QFontMetrics(font_of_setting(record_font))
               .horizontalAdvance(QString::fromStdString(record_heading(RecordFormat::times))) +
           bar.sizeHint().width() + 4;
}

void create_record_window(QWidget* frame) {
    if (record_window) return;
    record_qfont = font_of_setting(record_font);
    record_window = new CRecordWnd(frame);
    const int offset = instance_offset();
    const platform::ScreenInfo screen = platform::screen_info();
    // A copy, so the offset of this instance is not added to the stored rectangle.
    WindowRect r = record_window_rect;
    r.x += offset;
    r.y += offset;
    // A window left off the desktop comes back, unless the program was closed minimised (its
    // windows' places then say nothing about the desktop).
    if (instance_number == 1 && !platform::profile_int("Window size", "icon", 0)) {
        if (r.x > screen.width) r.x = 10;
        if (r.y > screen.height) r.y = 230;
    }
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    record_window->setGeometry(r.x, r.y, std::max(record_window_least_width(), r.width),
                               std::max(40, r.height));
    // The owner deletes its child windows; this resets the pointer when that happens.
    QObject::connect(record_window, &QObject::destroyed, [] { record_window = nullptr; });
    if (record_window_shown) record_window->show();
    // Comes after the geometry is set, since the number of visible lines depends on the height.
    record_window->Refresh();
}

void refresh_record_window() {
    if (record_window) record_window->Refresh();
}

// Repaints only; when the number of lines or the current move has changed, refresh_record_window
// is needed for the bar and the title.
void invalidate_record_window() {
    if (record_window) record_window->update();
}

void show_record_window(bool on) {
    if (!record_window) return;
    if (on) {
        // Moved back onto the desktop before it shows, so it does not appear outside and then
        // jump.
        record_window->ClampToDesktop();
        record_window->show();
    } else {
        record_window->hide();
    }
    record_window_shown = on ? 1 : 0;
}

}  // namespace quendo::app
