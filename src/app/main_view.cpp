/*
 * Turns Qt's mouse, key, paint and resize events into calls on the board functions, which take
 * plain coordinates and key codes, and repaints afterwards. What is drawn depends on shared state
 * such as app_mode, drag_state and rotated_board: handlers change it and request a repaint, and
 * paintEvent redraws the whole view. create_main_view builds the widget and its comment box, then
 * installs the hooks and command handlers through which other code reaches the view. Move
 * animation borrows the mouse drag's variables, so a sliding piece is drawn like a dragged one.
 */
#include "app/main_view.h"
#include "settings/ui/settings_sheets.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "app/board_draw.h"
#include "app/board_pieces.h"
#include "app/commands.h"
#include "app/comment_box.h"
#include "app/game_commands.h"
#include "app/info_panel.h"
#include "app/main_frame.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/board_edit_ops.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {
// QPointer turns null by itself when the widget is destroyed, so hooks that still run afterwards
// find no view instead of a dangling pointer.
QPointer<QWidget> g_view;

view_keys keys_of(Qt::KeyboardModifiers m) {
    return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
}

// Windows virtual-key codes of the keys the view reads.
int virtual_key(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    // Keypad 1 to 9 get their own codes, for example keypad 5 gives vk_numpad0 + 5. Keypad 0 is
    // outside this range and is returned below as the ordinary digit.
    if (keypad && k >= Qt::Key_1 && k <= Qt::Key_9) return vk_numpad0 + (k - Qt::Key_0);
    // For digits and capital letters Qt's key values and the Windows codes are both the ASCII
    // codes, so they pass unchanged.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk_return;
        case Qt::Key_Escape:
            return vk_escape;
        case Qt::Key_Space:
            return vk_space;
        case Qt::Key_End:
            return vk_end;
        case Qt::Key_Home:
            return vk_home;
        case Qt::Key_Left:
            return vk_left;
        case Qt::Key_Up:
            return vk_up;
        case Qt::Key_Right:
            return vk_right;
        case Qt::Key_Down:
            return vk_down;
        default:
            // Zero marks a key the view does not use; keyPressEvent hands it to the base class.
            return 0;
    }
}

// The board widget. It keeps no state of its own: each event is converted and passed on, and the
// board functions hold the result.
class CTanzaView : public QWidget {
  public:
    explicit CTanzaView(QWidget* parent) : QWidget(parent) {
        setMinimumSize(200, 150);
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt reports moves only while a button is down, and a piece held with
        // the button released would not follow the pointer.
        setMouseTracking(true);
        // Qt no longer clears the background before painting, so draw_main_view has to cover the
        // whole area.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        draw_main_view(p, width(), height());
    }

    void mousePressEvent(QMouseEvent* e) override {
        const QPoint pt = e->position().toPoint();
        const view_keys keys = keys_of(e->modifiers());
        if (e->button() == Qt::LeftButton) {
            view_left_down(pt.x(), pt.y(), keys);
        } else if (e->button() == Qt::RightButton) {
            const std::vector<view_menu_item> items = view_right_down(pt.x(), pt.y(), keys);
            // Shows the effect of the click before the menu opens, since show_menu does not return
            // until the menu is closed.
            update();
            if (!items.empty()) show_menu(items, e->globalPosition().toPoint());
        }
        update();
    }

    // Qt delivers the second press of a quick pair as a double click; passing it on makes it count
    // as an ordinary press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            view_left_up(pt.x(), pt.y(), keys_of(e->modifiers()));
        else if (e->button() == Qt::RightButton)
            view_right_up();
        update();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!drag_state) return;
        const QPoint pt = e->position().toPoint();
        view_mouse_move(pt.x(), pt.y());
        update();
    }

    // view_key_down decides what a key means and may ask for a pointer move, a click, or both.
    // They are carried out in that order, so the click lands where the pointer was sent.
    void keyPressEvent(QKeyEvent* e) override {
        const int key = virtual_key(e);
        if (!key) {
            QWidget::keyPressEvent(e);
            return;
        }
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        const key_action action =
            view_key_down(key, keys_of(e->modifiers()), {pointer.x(), pointer.y()});
        if (action.move_pointer) QCursor::setPos(mapToGlobal(QPoint(action.to.x, action.to.y)));
        if (action.click) {
            // The target is used directly rather than reading the cursor again. A click value of 1
            // is the left button, any other nonzero value the right.
            const QPoint at = action.move_pointer ? QPoint(action.to.x, action.to.y) : pointer;
            const Qt::MouseButton button = action.click == 1 ? Qt::LeftButton : Qt::RightButton;
            // The made-up press carries no modifiers, so a Shift or Ctrl held with the key does
            // not alter the click.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(mapToGlobal(at)),
                              button, button, Qt::NoModifier);
            mousePressEvent(&press);
        }
        update();
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        view_key_up(virtual_key(e));
        update();
    }

    // Refits the piece set to the new size and then moves the comment box. Each early return skips
    // both: before startup is done, with external pieces, with Shift held, or at zero size.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (!startup_done || external_pieces) return;
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier) return;
        if (width() == 0 && height() == 0) return;
        // A view as wide as the desktop is a maximised window on its way: no refit.
        if (screen() && width() >= screen()->geometry().width()) return;
        // The info font is set up again only when the fit reports a change. The piece box is asked
        // for afterwards, so the comment box is placed by the layout then in force.
        if (fit_piece_set_to_window(width(), height())) init_info_font();
        const view_rect box = piece_box_rect();
        place_comment_box(QRect(box.left, box.top, box.width(), box.height()));
    }

  private:
    // Shows the items that view_right_down returned and runs the chosen one. An id of 0 gives a
    // separator.
    void show_menu(const std::vector<view_menu_item>& items, const QPoint& at) {
        QMenu menu(this);
        for (const view_menu_item& item : items) {
            if (item.id == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            // Enabled states are taken when the menu is built, from the same command_ui that knows
            // the command's state.
            action->setEnabled(command_ui(item.id).enabled);
        }
        // exec returns null when the menu is dismissed without a choice.
        QAction* chosen = menu.exec(at);
        if (chosen) run_command(chosen->data().toInt());
        update();
    }
};

void repaint_view() {
    if (g_view) g_view->update();
}

// Registers a command that repaints the view when done. A handler already present is kept, so the
// first registration wins.
void install_handler(int id, std::function<void()> fn) {
    if (has_command_handler(id)) return;
    set_command_handler(id, [fn] {
        fn();
        repaint_view();
    });
}

// The settings sheets open over the main frame; Shift with the general sheet adds the
// communication pages.
void install_settings_commands() {
    // Set directly, not through install_handler: an existing handler is not checked for and no
    // repaint is added.
    set_command_handler(cmd::settings, [] {
        // Shift is read when the command runs, not when the handler is installed.
        const bool shift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
        DoSettingsSheet(main_frame, 0, shift);
    });
    set_command_handler(cmd::think_settings, [] { DoThinkSettingsSheet(main_frame); });
}

// Connects the view to the program's hooks and registers the board commands. It is meant to run
// once per view creation: the hooks are overwritten, but the position listener is appended, so
// each call adds another.
void install_view_hooks() {
    shell_hooks.load_view_resources = [] { load_view_resources(); };
    shell_hooks.free_view_resources = [] { free_piece_bitmaps(); };
    shell_hooks.begin_board_edit = [] {
        begin_board_edit();
        // The comment box is hidden only if editing really came on, which is why the flag is read
        // after the call.
        if (board_edit_on) hide_comment_edit();
        repaint_view();
    };
    shell_hooks.end_board_edit = [] {
        end_board_edit();
        refresh_comments();
        repaint_view();
    };
    shell_hooks.put_back_piece = [] {
        // Only a piece held in board editing or in a game is put back: the mode returns to its
        // counterpart without a held piece, and the drag ends with it.
        if (app_mode == shell_mode::editing_piece_held || app_mode == shell_mode::game_piece_held) {
            app_mode = piece_put_down(app_mode);
            stop_drag();
        }
        repaint_view();
    };
    shell_hooks.record_changed = [] { repaint_view(); };
    shell_hooks.animate_move = [](int from, int to, bool reverse) {
        animate_move(from, to, reverse);
    };
    shell_hooks.position_listeners.push_back([] { repaint_view(); });

    install_handler(cmd::board_edit, [] {
        begin_board_edit();
        // The piece box takes the comment box's place while editing.
        if (board_edit_on)
            hide_comment_edit();
        else
            refresh_comments();
    });
    install_handler(cmd::edit_even, [] { edit_even_start(); });
    install_handler(cmd::edit_tsume, [] { edit_tsume_layout(); });
    install_handler(cmd::edit_all_to_box, [] { edit_all_to_box(); });
    install_handler(cmd::edit_box_to_gote, [] { edit_box_to_gote_hand(); });
    install_handler(cmd::edit_swap, [] { edit_swap_sides_op(); });
    install_handler(cmd::edit_side, [] { edit_change_turn(); });
    // The flag flips between 0 and 1; the repaint added by install_handler makes the turned board
    // visible.
    install_handler(cmd::rotate, [] { rotated_board = rotated_board ? 0 : 1; });
    // The name plates and the last-moved piece are drawn from these settings on the repaint.
    install_handler(cmd::emphasis, [] { side_to_move_emphasis = side_to_move_emphasis ? 0 : 1; });
    install_handler(cmd::last_piece, [] { show_last_piece = show_last_piece ? 0 : 1; });
    install_game_commands();
    install_settings_commands();
}
}  // namespace

// Slides a piece along its path and returns when the slide is over, blocking the caller meanwhile.
// Without a view, or with a path of one step or less, nothing is shown and no state is touched.
void animate_move(int from, int to, bool reverse) {
    const slide_path path = move_slide(from, to, reverse, anim_speed);
    if (!g_view || path.steps <= 1) return;
    // While this is set the drawing knows which square the moving piece left; in reverse that is
    // the move's target square.
    animating_from = reverse ? target_of(to) : from;
    drag_state = 1;
    drag_piece = path.piece;
    const int dx = path.end.x - path.start.x, dy = path.end.y - path.start.y;
    // Draws only the points between the ends. With 4 steps from x 100 to 180 the piece appears at
    // 120, 140 and 160; the final position comes from the update at the end. Multiplying before
    // dividing keeps short distances from rounding to zero.
    for (int i = 1; i < path.steps; ++i) {
        drag_image_pos = {path.start.x + i * dx / path.steps, path.start.y + i * dy / path.steps};
        // repaint draws at once. update would only queue a paint event, which could not be handled
        // while this thread sleeps, and the steps would be lost.
        g_view->repaint();
        if (path.pause_ms > 0) QThread::msleep(static_cast<unsigned long>(path.pause_ms));
    }
    // Both values are cleared before the last update, so the piece is next drawn on its square and
    // mouse moves are not taken for a drag.
    drag_state = 0;
    animating_from = 0;
    g_view->update();
}

void load_view_resources() {
    load_piece_bitmaps();
    load_grains();
    init_info_font();
}

QWidget* main_view() {
    return g_view;
}

QWidget* create_main_view(QWidget* parent) {
    auto* view = new CTanzaView(parent);
    // Stored before the hooks are installed, because they reach the view through this pointer. The
    // widget itself belongs to its Qt parent, when one is given.
    g_view = view;
    create_comment_box(view);
    install_view_hooks();
    return view;
}

}  // namespace quendo::app
