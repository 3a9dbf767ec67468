// King-guard rules near the king and along the lines into it.
#include "movegen/king_guard.h"

namespace quendo {

// Not written yet: each rule adds nothing until it is.
void guard_pile_on_forked_target() {}
void guard_knight_and_front() {}
void guard_block_attack_lines() {}
void guard_rook_file_entry() {}
void guard_cover_attacked_neighbours() {}
void guard_slider_interpositions() {}

}  // namespace quendo
