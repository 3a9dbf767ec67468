/*
 * Lists the moves that can follow kifu_current, one per row, and lets the user play, replay from,
 * promote or delete one. No list is kept: painting, clicks and the context menu each rebuild it
 * through branch_continuations, so a row number means something only for the node that is current
 * at that moment. A chosen row goes through play_branch, which hands the move to the game flow if
 * its hook is set and otherwise jumps in the record. Visibility combines the setting
 * branch_display with the live flag branch_shown, and refresh_branch_window brings the two into
 * line.
 */
#include "app/branch_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_view.h"
#include "app/record_window.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/record_window_lines.h"

namespace quendo {

// Walks the sibling chain from the first child. This order is the row order, so painting and hit
// testing agree only because both use this function.
std::vector<kifu_node*> branch_continuations() {
    std::vector<kifu_node*> out;
    if (!kifu_current) return out;
    for (kifu_node* c = kifu_current->child; c; c = c->sibling) out.push_back(c);
    return out;
}

// The result is three characters for numbers up to 99: k = 0 with a comment gives " 1*", k = 11
// without one gives "12 ". text_x leaves room for three characters accordingly.
std::string branch_line_number(int k, const kifu_node* node) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2d%c", k + 1,
                  node && !node->comment.empty() ? '*' : ' ');
    return buffer;
}

// The bookmark mark overwrites the first blank, so the text keeps its length; only a text without
// any blank grows by one character.
std::string branch_line_move(const kifu_node* node) {
    std::string text = record_move_text(node, 17);
    if (bookmark_name_of_node(node)) {
        const std::size_t blank = text.find(' ');
        if (blank == std::string::npos)
            text += '&';
        else
            text[blank] = '&';
    }
    return text;
}

// The order of the tests matters: the editing modes hide the window even when branch_display is 1.
// With 2, one continuation or none gives -1, while a missing current node gives 0 and changes
// nothing.
int branch_window_wanted() {
    // Book editing and board editing have no record lines to offer.
    if (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held ||
        app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held)
        return -1;
    if (branch_display == 1) return 1;
    if (branch_display != 2 || !kifu_current) return 0;
    return branch_continuations().size() > 1 ? 1 : -1;
}

// Accepts only a real move that is a direct child of the current node, which also refuses a node
// chosen before the position changed. With the hook set, true means that the move was handed over.
bool play_branch(kifu_node* node) {
    if (!node || node->is_result() || kifu_parent(node) != kifu_current) return false;
    if (shell_hooks.play_record_move) {
        // The game flow wants the engine form: a drop's from is the hand slot on ply 0.
        int from = kifu_from_square(node->from);
        shell_hooks.play_record_move(from, node->to);
        return true;
    }
    return record_jump_to_node(node);
}

}  // namespace quendo

namespace quendo::app {

CBranchWnd* branch_window = nullptr;
int branch_shown = 0;

// As a Qt::Tool window with a parent it floats above the frame and is deleted with it.
CBranchWnd::CBranchWnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("BranchWindow"));
    setWindowTitle(QStringLiteral("分岐"));
    setFont(font_of_setting(record_font));
}

// At least 1, because the click handlers divide by it.
int CBranchWnd::line_height() const {
    return std::max(1, QFontMetrics(font()).lineSpacing() + 2);
}

int CBranchWnd::text_x() const {
    return 3 * QFontMetrics(font()).averageCharWidth();
}

// A row is drawn while its top is inside the window, so the last may be cut off: with height 50
// and rows of 20, rows 0, 1 and 2 are drawn.
void CBranchWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    const int h = line_height();
    const auto lines = branch_continuations();
    for (int k = 0; k < static_cast<int>(lines.size()) && k * h < height(); ++k) {
        const QRect row(0, k * h, width(), h);
        p.drawText(row.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(branch_line_number(k, lines[k])));
        p.drawText(row.adjusted(text_x() + 1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(branch_line_move(lines[k])));
    }
}

// While busy, a click beeps wherever it lands, as the row is worked out only afterwards. With rows
// of 20, y = 45 is row 2; a click below the last row does nothing.
void CBranchWnd::LeftClick(int y) {
    if (!kifu_current) return;
    if (busy_state != busy_kind::idle) {
        platform::play_warning_beep();
        return;
    }
    const auto lines = branch_continuations();
    const int k = y / line_height();
    if (k < 0 || k >= static_cast<int>(lines.size())) return;
    if (app_mode == shell_mode::book_editing) {
        // Book editing plays its moves through the book; the window is hidden there.
        return;
    }
    if (play_branch(lines[static_cast<std::size_t>(k)])) refresh_record_window();
}

// Besides building the menu this sets target_ for OnCommand. It is cleared first, so a click
// outside the rows leaves nothing to act on.
std::vector<std::pair<int, QString>> CBranchWnd::ContextItems(int y) {
    std::vector<std::pair<int, QString>> items;
    target_ = nullptr;
    if (!kifu_current) return items;
    const auto lines = branch_continuations();
    const int k = y / line_height();
    if (k < 0 || k >= static_cast<int>(lines.size())) return items;
    target_ = lines[static_cast<std::size_t>(k)];
    const QString text = QString::fromStdString(record_move_text(target_, 0)).trimmed();
    items.push_back({kReplay, QStringLiteral("連続再現(&G) ") + text});
    // Row 0 is already the main continuation, so it gets no promote item.
    if (k > 0) items.push_back({kPromote, QStringLiteral("先頭へ(&T) ") + text});
    items.push_back({kDelete, QStringLiteral("削除(&D) ") + text});
    return items;
}

// Acts on the node remembered by ContextItems, so that must have run first; without a target
// nothing happens.
void CBranchWnd::OnCommand(int id) {
    if (!target_) return;
    if (id == kReplay) {
        // A continuous replay from the move: the game flow's replay runs from the current
        // position once the move is on the board.
        if (play_branch(target_)) run_command(cmd::replay_forward_run);
        return;
    }
    if (id == kPromote)
        kifu_promote_variation(target_);
    else if (id == kDelete)
        kifu_delete_variation(target_);
    else
        return;
    // The tree has changed, so the remembered node is dropped before the windows are refreshed.
    target_ = nullptr;
    ++kifu_modified_count;
    refresh_branch_window();
    refresh_record_window();
    update_frame_title();
}

void CBranchWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftClick(at.y());
    } else if (event->button() == Qt::RightButton) {
        if (busy_state != busy_kind::idle) return;
        // ContextItems runs before the menu opens, so target_ is set by the time a choice comes
        // back. A negative id is not passed on.
        const int id =
            exec_popup_menu(this, ContextItems(at.y()), event->globalPosition().toPoint());
        if (id >= 0) OnCommand(id);
    }
}

void CBranchWnd::keyReleaseEvent(QKeyEvent* event) {
    // The stepping keys keep working while this window has the focus: the board view
    // handles them (Space pauses and resumes a replay on its release).
    if (QWidget* owner = main_view()) {
        // A local event is enough, since sendEvent delivers it before returning.
        QKeyEvent copy(QEvent::KeyRelease, event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(owner, &copy);
    }
}

void CBranchWnd::resizeEvent(QResizeEvent*) {
    StorePlacement();
}

void CBranchWnd::moveEvent(QMoveEvent*) {
    StorePlacement();
}

// Geometry changes made while the window is hidden, such as the initial setGeometry, are not
// stored. geometry() leaves out the window frame just as setGeometry does, so the position does
// not drift between runs.
void CBranchWnd::StorePlacement() {
    if (!isVisible()) return;
    const QRect g = geometry();
    branch_window_rect = {g.x(), g.y(), g.width(), g.height()};
}

// The close is refused and the window only hidden, so branch_window stays valid. Clearing
// branch_shown is what lets refresh_branch_window show it again.
void CBranchWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    branch_shown = 0;
    // "Always" becomes "never"; "when there are alternatives" stays, so the window comes
    // back at the next branching position.
    if (branch_display == 1) branch_display = 0;
}

void create_branch_window(QWidget* frame) {
    if (branch_window) return;
    branch_window = new CBranchWnd(frame);
    // Resets the pointer when the frame deletes the window, so the null tests in show and refresh
    // hold.
    QObject::connect(branch_window, &QObject::destroyed, [] { branch_window = nullptr; });
    const platform::ScreenInfo screen = platform::screen_info();
    const int offset = instance_offset();
    WindowRect r = branch_window_rect;
    r.x += offset;
    r.y += offset;
    // Only the first instance is pulled back from the right and bottom edges. On a 1920 x 1080
    // screen x = 1915 becomes 10, and y = 1000 with height 200 becomes 880.
    if (instance_number == 1) {
        if (r.x >= screen.width - 10) r.x = 10;
        if (r.y >= screen.height - 10) r.y = 350;
        if (r.y + r.height > screen.height) r.y = screen.height - r.height;
    }
    // Must follow the bottom correction, which goes negative for a window taller than the screen:
    // height 1200 on 1080 gives y = -120, raised here to 0.
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    branch_window->setGeometry(r.x, r.y, std::max(40, r.width), std::max(30, r.height));
    if (branch_display == 1)
        show_branch_window(true);
    else if (branch_display == 2)
        refresh_branch_window();
}

// Goes through here for both directions so that branch_shown stays in step with the window.
void show_branch_window(bool on) {
    if (!branch_window) return;
    if (on) {
        clamp_to_desktop(branch_window);
        branch_window->show();
    } else {
        branch_window->hide();
    }
    branch_shown = on ? 1 : 0;
}

// To be called after the current node or its continuations change. While the frame is minimized
// nothing is shown, hidden or repainted; a wanted value of 0 keeps the visibility but still
// repaints.
void refresh_branch_window() {
    if (!branch_window) return;
    if (QWidget* owner = branch_window->parentWidget(); owner && owner->isMinimized()) return;
    const int wanted = branch_window_wanted();
    if (wanted > 0 && !branch_shown) show_branch_window(true);
    if (wanted < 0 && branch_shown) show_branch_window(false);
    branch_window->update();
}

}  // namespace quendo::app
