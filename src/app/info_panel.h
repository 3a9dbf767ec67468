// Drawing the information panel right of the board: its white frame and its rows.
#pragma once

class QPainter;

namespace quendo::app {

// Builds the panel font from the information-font setting and its row height.
void init_info_font();
extern int info_row_height;

void draw_info_panel_frame(QPainter& p);
// Every row; a template with an escape the panel does not know is reported once per
// template text (a report at every repaint would bring the box back as soon as it closed).
void draw_info_panel(QPainter& p);

}  // namespace quendo::app
