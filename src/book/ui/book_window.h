// The book window: a small floating window listing the moves registered at the current book
// node with their marks, and the node's evaluation, bookmark and edge-pawn flags. In book
// editing a click plays a move or turns its mark, a click on the lower lines opens the
// position-information dialog, and a popup moves or deletes a move; in reference mode it
// only shows.
#pragma once

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace quendo::app {

class CBookWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CBookWnd(QWidget* owner);
    int row_height() const;
    int char_width() const;
    // The left click at a point of the client area.
    void LeftClick(int x, int y);
    // The popup's items for a right click at y ((command, text) pairs; empty: no menu).
    std::vector<std::pair<int, QString>> ContextItems(int y);
    void OnCommand(int id);
    void UpdateTitle();

    static constexpr int kTop = 1, kBottom = 2, kDelete = 3;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void StorePlacement();
    void EditPositionInfo();
    int row_ = -1;  // the row of the last right click
};

extern CBookWnd* book_window;

// Creates and shows the window unless it is open; destroys it; repaints it and its title.
void book_window_open(QWidget* frame);
void book_window_close();
void book_window_refresh();
// Shows or hides it (print preview).
void show_book_window(bool on);

}  // namespace quendo::app
