// The parts of the king-zone attack: line stacking and file attacks, slider cuts, knight
// approaches, the back-rank attack and the capture of the king's guards.
#include "movegen/king_zone_attack.h"

namespace quendo {

// Not written yet: each part adds nothing until it is.
void kzone_file_attack(int, int) {}
void kzone_stack_lines(int, int) {}
void kzone_step_off_line(int, int, int, int) {}
void kzone_cut_slider_guard(int, int) {}
void kzone_knight_approach(int) {}
void kzone_knight_to_square(int) {}
void kzone_clear_knight_squares(int) {}
void kzone_vacate_knight_square(int, int) {}
void kzone_back_rank_attack(int) {}
void kzone_capture_guards(int) {}

}  // namespace quendo
