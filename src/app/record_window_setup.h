// The floating windows of the main frame (record, branch and comment windows): made when
// the frame is created, following every change of the record's current position, dragged
// along when the frame moves, and the view menu's commands that show, hide and switch them.
#pragma once

class QWidget;

namespace quendo::app {

void create_floating_windows(QWidget* frame);
// Brings the shown floating windows above the main window once it is on screen: they were
// shown before it and a desktop would otherwise stack the main window over them.
void raise_floating_windows();

}  // namespace quendo::app
