// The two helpers of fork_answer (declared with the other threat answers in
// plans/threat_answers.h), open to the tests, which pin their rules one by one. Both run inside
// answer_threats and read answer_context: the side is answer_side.
#pragma once

namespace quendo {

// Moves of the side's forked piece on the square away from the fork of the enemy plan
// (from: the mover's square or hand slot; to: the fork square, + 0x80 when it promotes there),
// each with the priority less the move's threat value, at most `limit`.
void fork_piece_escape(int from, int to, int square, int priority, int limit);
// One block between the forked piece on the square and the fork square T: the first drop onto
// the line the side attacks, then the first board move onto it by a piece that is safe there.
void fork_line_block(int fork_square, int square, int priority);

}  // namespace quendo
