// The main view in the middle of the frame: the board, the piece stands, the piece box or
// the comment box and the information panel, with the mouse and the keys that play and
// edit on it.
#pragma once

class QWidget;

namespace quendo::app {

QWidget* create_main_view(QWidget* parent);
// The one view (null before it is made).
QWidget* main_view();
// Loads the piece set, the textures and the panel font (start-up and the view's hook).
void load_view_resources();

// Slides the piece of a move (engine form) before it is made, or back when reverse is set.
void animate_move(int from, int to, bool reverse);

}  // namespace quendo::app
