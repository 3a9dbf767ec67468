// King-guard rules for the camp, the major pieces and the endgame neighbours.
#include "movegen/king_guard.h"

namespace quendo {

// Not written yet: each rule adds nothing until it is.
void guard_camp_against_bishop_drop() {}
void guard_rook_sortie() {}
void guard_major_piece_moves() {}
void guard_edge_pawn_fronts() {}
void guard_endgame_neighbours() {}
void guard_attacked_near_guard() {}
void guard_corner_exit_drop() {}
void guard_silver_escape_from_gold() {}

}  // namespace quendo
