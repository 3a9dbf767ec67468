// The floating windows of the main frame (record, branch and comment windows): made when
// the frame is created, following every change of the record's current position, dragged
// along when the frame moves, and the view menu's commands that show, hide and switch them.
#pragma once

class QWidget;

namespace quendo::app {

void create_floating_windows(QWidget* frame);

}  // namespace quendo::app
