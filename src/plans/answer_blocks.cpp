// The building blocks of the threat answers: drop a pawn in the way, move a threatened piece,
// interpose on a slider's line, cover a square with safe moves, capture the attacker.
// Not written yet: each adds nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

void pawn_block_drop(int, int) {}
void move_threatened_piece(int, int, int) {}
void interpose_slider_lines(int, int, int) {}
void pawn_block_slider_lines(int, int) {}
void move_own_piece_safely(int, int) {}
void move_piece_off_line(int, int, int, int) {}
void move_piece_off_direction(int, int, int) {}
void capture_attacker_on(int, int) {}
void cover_square_weighted(int, int, int, int, bool) {}
void cover_square_avoid_far_golds(int, int, int, int) {}
void cover_square_far_rule(int, int, int, int, int) {}
void cover_square_limited(int, int, int, int) {}
void cover_empty_square(int, int) {}
void move_piece_front_back_rule(int, int) {}
void cover_with_capture_value(int, int, int, int, int, int, int) {}

}  // namespace quendo
