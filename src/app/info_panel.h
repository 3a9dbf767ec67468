// Drawing the information panel right of the board: its white frame and its rows.
#pragma once

#include "shell/info_panel_text.h"

class QPainter;

namespace quendo::app {

// Builds the panel font from the information-font setting and its row height.
void init_info_font();
extern int info_row_height;

void draw_info_panel_frame(QPainter& p);
// Every row; a template with an escape the panel does not know is reported once per
// template text (a report at every repaint would bring the box back as soon as it closed).
void draw_info_panel(QPainter& p);

// The game clock's tick: the mover (the side to move of the position shown) has thought
// `seconds` on the coming move after `total_before` seconds on its earlier moves; its time
// row shows the running clock (in the warning colours) until the clock is cleared. Returns
// what was shown, with the byo-yomi voice due, for the clock's owner to speak.
running_clock_view show_running_clock(int mover, int total_before, int seconds,
                                      const clock_rules& rules);
void clear_running_clock();

}  // namespace quendo::app
