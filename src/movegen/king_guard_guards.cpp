// King-guard rules that bring golds and silvers around the king and capture its attackers.
#include "movegen/king_guard.h"

namespace quendo {

// Not written yet: each rule adds nothing until it is.
void guard_capture_neighbour_attackers() {}
void guard_bishop_pin_lines() {}
void guard_drop_next_to_king() {}
void guard_front_cover_of_guards() {}
void guard_silver_drop_vs_knight() {}
void guard_bring_guards_closer() {}
void guard_rook_side_shift() {}
void guard_pawn_drop_before_rook_file() {}

}  // namespace quendo
