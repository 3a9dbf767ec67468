// The offence generators for controlled squares, material and lines, and the attack proposals.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: each proposes nothing until it is.
void gen_controlled_square_moves(int, int) {}
void gen_slider_line_attacks(int) {}
void gen_captures_by_value(int) {}
void gen_attack_proposals(int) {}
void gen_trap_major_pieces(int) {}
void gen_even_exchanges(int) {}
void gen_capture_king_guards(int) {}
void gen_cut_defence_lines() {}
void gen_pawn_and_line_pressure(int) {}
void gen_tactical_moves(int) {}
void gen_clear_promotion_square(int) {}
void gen_bishop_drops_at_golds(int) {}
void gen_capture_pinned() {}
void gen_bishop_pin_drops() {}
void gen_support_attackers() {}

}  // namespace quendo
