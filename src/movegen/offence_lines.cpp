// Line attacks and pawn pressure: slider lines, pressure on pawns and lines, the promotion
// square, bishop drops at golds and on pin lines.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: each proposes nothing until it is.
void gen_slider_line_attacks(int) {}
void gen_pawn_and_line_pressure(int) {}
void gen_clear_promotion_square(int) {}
void gen_bishop_drops_at_golds(int) {}
void gen_bishop_pin_drops() {}

}  // namespace quendo
