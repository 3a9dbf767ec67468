// The record window: a floating window beside the main window listing the moves of the
// current line, with the time of each move or the alternatives at each move. A click jumps
// to a move or an alternative; Shift+click edits the move's comment; the context menu
// jumps, switches the format, and deletes or promotes an alternative.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

#include "settings/settings.h"

class QScrollBar;

namespace quendo {
struct kifu_node;
}

namespace quendo::app {

// A QFont of a font setting, its face mapped to an installed family.
QFont font_of_setting(const font_setting& setting);

class CRecordWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CRecordWnd(QWidget* owner);

    // The scroll range that keeps the current move in view, the scroll bar, repaint, title.
    void Refresh();
    // After a new or loaded record: back to the top.
    void ResetScroll();
    void MoveBy(int dx, int dy);
    void ClampToDesktop();

    int line_height() const;
    int visible_lines() const;
    int first_line() const { return first_line_; }
    // The line at a y of the client area (first visible line + y / line height).
    int line_at(int y) const { return first_line_ + y / line_height(); }
    // The texts the window draws, from the first visible line down to the last that shows.
    std::vector<QString> ShownLines() const;
    // The clicks as the mouse handlers take them (tests call them directly).
    void LeftClick(int x, int y, bool shift);
    // The items of the context menu for a click at (x, y): (command, text) pairs in order;
    // empty when the menu would not open. Sets the target of the delete and promote items.
    std::vector<std::pair<int, QString>> ContextItems(int x, int y);
    void OnCommand(int id);

    static constexpr int kJump = 32812, kBulkDelete = 32826, kPromote = 32877, kDelete = 32894,
                         kBookmark = 32968, kTimes = 32977, kBranches = 32979;

    // The width a maximised window takes: the time column whole, or the desktop's width for
    // the alternatives.
    int maximised_width() const;
    int scroll_width() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void StorePlacement();
    void AfterRecordEdit();
    int average_char_width() const;

    QScrollBar* scroll_ = nullptr;
    int first_line_ = 0;
    kifu_node* target_ = nullptr;
};

// The one record window (null before the main frame made it).
extern CRecordWnd* record_window;

// The width the record window is made with at least (its heading and time column).
int record_window_least_width();
void create_record_window(QWidget* frame);
void refresh_record_window();
void invalidate_record_window();
void show_record_window(bool on);
// Rebuilds the window's font from the record font setting.
void init_record_font();

// Moves a floating window back into the desktop: a left or top edge below 0 becomes 0, a
// window reaching past the right or bottom edge moves left or up by the overlap.
void clamp_to_desktop(QWidget* window);

}  // namespace quendo::app
