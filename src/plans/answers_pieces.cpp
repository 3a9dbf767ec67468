// The threat answers to attacks on single own pieces: pawn attacks on knights and lances, file
// pushes, trapped pieces, discovered and pinned attacks, attacks on major pieces, exchanges.
// Not written yet: each adds nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

void answer_pawn_hits_knight_guard(int, int) {}
void answer_knight_pawn_attack(int) {}
void answer_lance_file_pin(int) {}
void answer_lance_support(int) {}
void answer_take_pawn_attacker(int) {}
void answer_knight_attack_flight(int) {}
void answer_file_pawn_push(int) {}
void answer_trapped_piece(int) {}
void answer_discovery_line(int) {}
void answer_drop_in_front(int) {}
void answer_major_attack(int) {}
void answer_discovered_attack(int) {}
void answer_pinned_attack(int) {}
void answer_exchange(int) {}
void answer_guard_attacked_square(int) {}

}  // namespace quendo
