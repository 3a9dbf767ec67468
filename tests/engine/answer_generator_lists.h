// The threat-answer generators of two families, as lists for the tests and benchmarks that
// run every one of them.
#pragma once

#include "plans/threat_answers.h"

namespace quendo::test {

// Every simple answer.
constexpr void (*simple_answers[])(int) = {
    answer_front_diagonal_moves,
    answer_cover_target_all,
    answer_corner_pawn_push,
    answer_skewer,
    answer_cover_extra_if_pawn,
    answer_interpose_target_lines,
    answer_cover_target,
    answer_cover_target_and_extra,
    answer_evade_extra,
    answer_king_step_evade,
    answer_interpose_extra_lines,
    answer_move_attacked_defenders,
    answer_pawn_drop_51_59,
    answer_block_and_interpose,
    answer_interpose_and_cover,
    answer_pawn_block_target,
    answer_pawn_drop_on_target,
    answer_rook_file_attack,
    answer_double_attack,
    answer_pin_interpose,
    answer_corner_guard_77,
    answer_retreat_to_same_file,
    answer_evade_and_cover_target,
    answer_block_front,
    answer_block_front_and_cover,
    answer_clear_flight,
    answer_cover_extra_square,
    answer_cover_weak_square,
    answer_block_capture_line,
    answer_cover_in_front_of_mover,
    answer_lance_drop_file,
    answer_block_slider_path,
};

// Every answer to king-area and file plans.
constexpr void (*king_file_answers[])(int) = {
    answer_diagonal_attack,        answer_block_attacker_line, answer_rook_file_hub,
    answer_silver_attack,          answer_back_rank_guard,     answer_king_flight_and_block,
    answer_move_controlled_pieces,
};

}  // namespace quendo::test
