// The simple threat answers: one to three steps each, built from the shared routines.
// Not written yet: each adds nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

void answer_front_diagonal_moves(int) {}
void answer_cover_target_all(int) {}
void answer_corner_pawn_push(int) {}
void answer_skewer(int) {}
void answer_cover_extra_if_pawn(int) {}
void answer_interpose_target_lines(int) {}
void answer_cover_target(int) {}
void answer_cover_target_and_extra(int) {}
void answer_evade_extra(int) {}
void answer_king_step_evade(int) {}
void answer_interpose_extra_lines(int) {}
void answer_move_attacked_defenders(int) {}
void answer_pawn_drop_51_59(int) {}
void answer_block_and_interpose(int) {}
void answer_interpose_and_cover(int) {}
void answer_pawn_block_target(int) {}
void answer_pawn_drop_on_target(int) {}
void answer_rook_file_attack(int) {}
void answer_double_attack(int) {}
void answer_pin_interpose(int) {}
void answer_corner_guard_77(int) {}
void answer_retreat_to_same_file(int) {}
void answer_evade_and_cover_target(int) {}
void answer_block_front(int) {}
void answer_block_front_and_cover(int) {}
void answer_clear_flight(int) {}
void answer_cover_extra_square(int) {}
void answer_cover_weak_square(int) {}
void answer_block_capture_line(int) {}
void answer_cover_in_front_of_mover(int) {}
void answer_lance_drop_file(int) {}
void answer_block_slider_path(int) {}

}  // namespace quendo
