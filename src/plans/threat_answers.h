// The threat answers: when the opponent has plans (plan_list, strongest first), answer_threats
// walks them by score under its threshold, quota and stop rules and calls, for each answered
// reason code, the generator that adds the side's counter-moves to cur_ply's list. The
// generators read answer_context (written once per call of answer_threats) and take the plan's
// index in plan_list (1 to count); they are built from the shared routines declared below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

struct answer_context_t {
    std::uint8_t answer_side = 0x80;     // side code of the answering side
    std::uint8_t answer_index = 1;       // 1 when sente answers, 0 when gote answers
    std::uint8_t answer_enemy_side = 0;  // the side whose plans are answered
    std::uint8_t answer_enemy_index = 0;
    int answer_back_step = 1;  // one rank toward the answering side's own camp
    std::uint8_t answer_king_sq = 0;
    std::uint8_t answer_enemy_king_sq = 0;
    int rook_fork_count = 0;
};
extern answer_context_t answer_context;

// Fills answer_context for the side (side code) that answers; rook_fork_count is left alone.
void fill_answer_context(int side);

// Answers the enemy plans of plan_list for the side (side code) under the threshold.
void answer_threats(int side, int threshold);

// When answer_trace_on is set, answer_threats empties answer_trace at its start and appends
// "<reason> <generator>" for each plan it dispatches to an answer generator ("<reason>
// fork_answer <mode>" for the fork answer).
extern bool answer_trace_on;
extern std::vector<std::string> answer_trace;

// The name of the answer generator answer_threats calls for a plan of the reason code, or
// nullptr for a code that gets no answer.
const char* answer_generator_name(int code);

// The piece code a plan of plan_list (1 to count) moves: the piece on its from square, or the
// piece in its hand slot for a drop; 0 for an index outside the list or a from that holds
// nothing (a stale plan).
int plan_mover_code(int plan);

// ---- Building blocks (answer_blocks.cpp) --------------------------------------------------------
void pawn_block_drop(int square, int priority);
void move_threatened_piece(int square, int priority, int limit);
void interpose_slider_lines(int square, int priority, int limit);
void pawn_block_slider_lines(int square, int priority);
void move_own_piece_safely(int square, int priority);
void move_piece_off_line(int square, int priority, int line_a, int line_b);
void move_piece_off_direction(int square, int priority, int direction_square);
void capture_attacker_on(int square, int priority);
void cover_square_weighted(int square, int side, int priority, int limit, bool cheap_first);
void cover_square_avoid_far_golds(int square, int side, int priority, int limit);
void cover_square_far_rule(int square, int side, int priority, int limit, int far_square);
void cover_square_limited(int square, int side, int priority, int limit);
void cover_empty_square(int square, int priority);
void move_piece_front_back_rule(int square, int priority);
void cover_with_capture_value(int square, int side, int base, int floor, int limit,
                              int pinned_square, int line_square);

// ---- Simple answers (answers_simple.cpp) -------------------------------------------------------
void answer_front_diagonal_moves(int plan);
void answer_cover_target_all(int plan);
void answer_corner_pawn_push(int plan);
void answer_skewer(int plan);
void answer_cover_extra_if_pawn(int plan);
void answer_interpose_target_lines(int plan);
void answer_cover_target(int plan);
void answer_cover_target_and_extra(int plan);
void answer_evade_extra(int plan);
void answer_king_step_evade(int plan);
void answer_interpose_extra_lines(int plan);
void answer_move_attacked_defenders(int plan);
void answer_pawn_drop_51_59(int plan);
void answer_block_and_interpose(int plan);
void answer_interpose_and_cover(int plan);
void answer_pawn_block_target(int plan);
void answer_pawn_drop_on_target(int plan);
void answer_rook_file_attack(int plan);
void answer_double_attack(int plan);
void answer_pin_interpose(int plan);
void answer_corner_guard_77(int plan);
void answer_retreat_to_same_file(int plan);
void answer_evade_and_cover_target(int plan);
void answer_block_front(int plan);
void answer_block_front_and_cover(int plan);
void answer_clear_flight(int plan);
void answer_cover_extra_square(int plan);
void answer_cover_weak_square(int plan);
void answer_block_capture_line(int plan);
void answer_cover_in_front_of_mover(int plan);
void answer_lance_drop_file(int plan);
void answer_block_slider_path(int plan);

// ---- Answers to piece attacks (answers_pieces.cpp) ---------------------------------------------
void answer_pawn_hits_knight_guard(int side, int plan);
void answer_knight_pawn_attack(int plan);
void answer_lance_file_pin(int plan);
void answer_lance_support(int plan);
void answer_take_pawn_attacker(int plan);
void answer_knight_attack_flight(int plan);
void answer_file_pawn_push(int plan);
void answer_trapped_piece(int plan);
void answer_discovery_line(int plan);
void answer_drop_in_front(int plan);
void answer_major_attack(int plan);
void answer_discovered_attack(int plan);
void answer_pinned_attack(int plan);
void answer_exchange(int plan);
void answer_guard_attacked_square(int plan);

// ---- Answers to king-area and file plans (answers_king_file.cpp) -------------------------------
void answer_diagonal_attack(int plan);
void answer_block_attacker_line(int plan);
void answer_rook_file_hub(int plan);
void answer_silver_attack(int plan);
void answer_back_rank_guard(int plan);
void answer_king_flight_and_block(int plan);
void answer_move_controlled_pieces(int plan);

// ---- The fork answer (fork_answer.cpp) ---------------------------------------------------------
void fork_answer(int plan, int mode);
int count_rook_fork_plans();
int count_same_line_forks(int plan);
int has_parallel_rook_fork(int plan);

// ---- Promotion push and raid (promotion_raid.cpp) -----------------------------------------------
// Promoting pawn pushes and captures of golds and silvers by big pieces at shallow depth;
// returns the count of cur_ply's list.
int gen_promotion_push_and_raid(int side);

}  // namespace quendo
