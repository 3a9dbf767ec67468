// The comment box of the main view: the area under the upper piece stand (where the piece
// box stands during board editing) shows the current move's comment when the comment
// display is 1. A comment that fits is drawn straight on the view; a longer one goes into a
// read-only edit with a scroll bar laid over the same rectangle.
#pragma once

#include <string>

class QPainter;
class QRect;
class QWidget;

namespace quendo::app {

// Creates the read-only edit of the box as a child of the view (once, at start-up).
void create_comment_box(QWidget* view);
// Moves the edit over the piece-box rectangle (after the piece size or the view changed).
void place_comment_box(const QRect& box);
// The view's painting of the comment box; box is the piece-box rectangle of the view. It
// also refreshes the comment window, so the view calls it whenever it paints and after
// every move, jump and comment change. Nothing is drawn in board editing and print
// preview.
void refresh_comments_dc(QPainter& painter, const QRect& box);
// Asks the view to repaint its comment box and refreshes the comment window, from code that
// has no painter (after a comment edit, a move or a jump).
void refresh_comments();
// Gives the box's edit and the comment window the comment font again (after the font
// command) and refreshes the comments.
void apply_comment_font();
// Hides the box's edit (board editing and print preview draw over its area).
void hide_comment_edit();
// Whether a point of the view lies in the comment box.
bool comment_box_hit(int x, int y);

}  // namespace quendo::app
