// The generators that go after enemy material: captures by value, even exchanges, the king's
// guards, trapped major pieces, tactical moves, cut defence lines, pinned pieces and support.
#include "movegen/offence.h"

namespace quendo {

// Not written yet: each proposes nothing until it is.
void gen_captures_by_value(int) {}
void gen_trap_major_pieces(int) {}
void gen_even_exchanges(int) {}
void gen_capture_king_guards(int) {}
void gen_cut_defence_lines() {}
void gen_tactical_moves(int) {}
void gen_capture_pinned() {}
void gen_support_attackers() {}

}  // namespace quendo
