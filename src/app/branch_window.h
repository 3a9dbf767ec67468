// The branch window: a small floating window titled "分岐" listing the continuations of the
// current position in the record, the main one first, then every variation. A click plays
// the chosen continuation; the context menu replays from it, makes it the main one or
// deletes it.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace quendo {
struct kifu_node;

// The continuations of the record's current node, main one first (empty without a node).
std::vector<kifu_node*> branch_continuations();
// Line k of the window (0 for the main continuation): "%2d%c" of k + 1 and the comment
// mark, and the move text padded to 17 bytes with "&" for a bookmark. The two parts are
// drawn at different x, so they are returned apart.
std::string branch_line_number(int k, const kifu_node* node);
std::string branch_line_move(const kifu_node* node);
// Whether the window should be shown now: -1 hide, 1 show, 0 leave as it is.
int branch_window_wanted();
// Plays a continuation as the move made on the board (through the game flow when it is
// there); in a game the next turn follows there. False when nothing was played.
bool play_branch(kifu_node* node);
}  // namespace quendo

namespace quendo::app {

class CBranchWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CBranchWnd(QWidget* owner);
    int line_height() const;
    int text_x() const;
    void LeftClick(int y);
    // The context menu's items for a click at y ((command, text) pairs; empty: no menu).
    std::vector<std::pair<int, QString>> ContextItems(int y);
    void OnCommand(int id);

    static constexpr int kPromote = 32877, kDelete = 32878, kReplay = 32882;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void StorePlacement();
    kifu_node* target_ = nullptr;
};

extern CBranchWnd* branch_window;
// Whether the branch window is shown now.
extern int branch_shown;

void create_branch_window(QWidget* frame);
void show_branch_window(bool on);
void refresh_branch_window();

}  // namespace quendo::app
