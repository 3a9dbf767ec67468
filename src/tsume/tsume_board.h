// Board questions the mate solver asks of the current ply: the full attack map with its
// attacker lists, the pin lists of both kings, attack tests of a piece code imagined on a
// square, move targets, the pawn-in-file rule and promotion status, and the piece values
// of the solver's check ordering. They read the position stack (position/position_stack.h)
// directly and keep their results in the solver's own tables.
#pragma once

#include <cstdint>

namespace quendo {

// Full attack map of the current position: for each index 0..99 and side index (1 sente,
// 0 gote) the number of attacks and the attacker squares, pieces in piece-list slot order
// with the kings last; a square behind an own piece that shares an own slider's line is
// recorded under the front piece's square.
constexpr int tsume_map_list_size = 18;
struct tsume_attack_map_t {
    std::uint8_t count[100][2];
    std::uint8_t list[100][2][tsume_map_list_size];
};
extern tsume_attack_map_t tsume_map;

// Pins against each king (index 1 sente's king, 0 gote's): pinned square, absolute step of
// the line (1, 9, 10 or 11), pinner square.
struct tsume_pin {
    std::uint8_t pinned;
    std::uint8_t step;
    std::uint8_t pinner;
};
struct tsume_pin_list_t {
    int count;
    tsume_pin pins[8];
};
extern tsume_pin_list_t tsume_pins[2];

void tsume_build_attack_map();
void tsume_build_pin_lists();
// The pin of the square against its own side's king (side index), or nullptr.
const tsume_pin* tsume_pin_of(int king_index, int square);

// Square lists written by the target and attacker helpers.
struct tsume_sq_list {
    int n = 0;
    std::uint8_t sq[24];
};

// Whether a piece of the side (side code) attacks the square on the board of cur_ply.
bool tsume_is_attacked(int square, int side);
// Whether the piece code imagined on `from` attacks `target` (slides blocked by any piece).
bool tsume_code_attacks(int code, int from, int target);
// The squares the piece on `from` can move to (empty or enemy-held).
void tsume_move_targets(int from, tsume_sq_list& out);
// The side's pieces attacking the square, in slot order with the king last, at most limit.
int tsume_attackers_of(int square, int side, int limit, tsume_sq_list& out);
bool tsume_has_pawn_in_file(int square, int side);
// 0 cannot, 1 may, 2 must promote (a board move of the piece code, no drop or mark tests).
int tsume_promotion_status(int from, int to, int code);
bool tsume_can_stand_on(int code, int square, int side);

// Distance (larger of file and rank difference) and the steps of a piece code from its
// owner's view.
int tsume_distance(int a, int b);
int tsume_step_of(int code, int i);
bool tsume_step_slides(int code, int i);
int tsume_step_count(int code);

}  // namespace quendo
