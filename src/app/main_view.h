// The main view in the middle of the frame. The board, the piece stands and the
// information panel are drawn by the view of the board renderer; until it is there the
// middle shows the background colour.
#pragma once

class QWidget;

namespace quendo::app {

QWidget* create_main_view(QWidget* parent);

}  // namespace quendo::app
