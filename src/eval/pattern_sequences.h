// The built-in pattern sequences: fixed attacking manoeuvres too long and precise for the
// selective search to find alone (edge attacks with pawn sacrifices, silver and pawn breaks,
// drop sequences against a castle). A recogniser per sequence tests the board near the root;
// when it fires the first move is proposed, and while the search line follows the sequence
// its next move is proposed again at every node of the side, and the opponent's expected reply
// at the opponent's nodes.
#pragma once

#include <cstdint>

namespace quendo {

inline constexpr int pattern_count = 21;
// Steps of a variation, and the plies after its start past which nothing is proposed.
inline constexpr int pattern_step_count = 12;

// A step written from sente's side: from 11..99 a board square, 1..10 a drop of that kind;
// to + 0x80 promotes; (0, 0) ends the variation. Gote reads every square s as 110 - s.
struct pattern_step {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};
// One sequence: its two variations (the second empty for most) and its state per side index
// (0 gote, 1 sente).
struct pattern_record {
    pattern_step variation[2][pattern_step_count];
    std::int32_t active[2];
    std::int32_t start_move[2];
    std::int32_t start_ply[2];
};
static_assert(sizeof(pattern_record) == 72);
// Records 1..21 ([0] unused). Recognisers 9, 10 and 16 write squares into their record before
// the first move is proposed, always sente-oriented.
extern pattern_record pattern_table[pattern_count + 1];
// Restores the built-in steps and makes every record inactive (a new game, the tests).
void pattern_table_reset();

// The pattern step of the node move selection for the side at cur_ply: follows the active
// sequences, runs the recognisers and proposes the opponent's expected replies. Returns 0.
int pattern_sequence_moves(int side);
// Marks sequence `number` (1..21) active for the side from the current move number and ply;
// the node search calls it when it plays a move tagged 0xC0 + number.
void pattern_activate(int number, int side);
// 1 when a sequence is active for the side, started at an earlier ply, fewer than 12 steps
// from its start, and has a move at the current step.
int pattern_in_progress(int side);

}  // namespace quendo
