// The comment window: a floating window titled after the current move, whose read-only
// edit shows the current move's comment. Comment display 2 shows it always, 3 only on a
// move with a comment; closing it turns the display of comments off.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <string>

namespace quendo::app {

// The read-only edit of the comment box and the comment window: black on white; a left
// click edits the current move's comment, a right click asks to delete it.
class CCommentEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    CCommentEdit(QWidget* parent, bool in_box);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool in_box_;
};

class CCommentWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CCommentWnd(QWidget* owner);
    CCommentEdit* edit() const { return edit_; }
    // Shows the text in the edit, or hides the edit without one.
    void SetText(const std::string& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void StorePlacement();
    CCommentEdit* edit_;
};

extern CCommentWnd* comment_window;

// The move whose comment is shown: the current move.
int comment_move_number();
// Whether the comment window should be shown now, by the comment display setting.
bool comment_window_wanted();

void create_comment_window(QWidget* frame);
void refresh_comment_window();
void clamp_comment_window();

}  // namespace quendo::app
