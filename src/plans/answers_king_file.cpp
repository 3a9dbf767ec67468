// The threat answers to plans against the own king's surroundings, an enemy rook's file and a
// bishop's diagonal.
// Not written yet: each adds nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

void answer_diagonal_attack(int) {}
void answer_block_attacker_line(int) {}
void answer_rook_file_hub(int) {}
void answer_silver_attack(int) {}
void answer_back_rank_guard(int) {}
void answer_king_flight_and_block(int) {}
void answer_move_controlled_pieces(int) {}

}  // namespace quendo
