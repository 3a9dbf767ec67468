// The king guard: moves that keep the side's own king safe before the enemy has a concrete
// plan (king steps to safer squares, pawn drops that guard or block the king's neighbours,
// castle corner steps). gen_king_guard fills guard_context and runs its rules in a fixed
// order behind depth gates; the rules read the context and add through the movlist adders.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quendo {

// Written by gen_king_guard, read by its rules and by is_on_castle_target (which therefore
// answers for the side of the most recent king-guard run).
struct guard_context_t {
    std::uint8_t guard_side = 0;        // side code of the guarded king
    std::uint8_t guard_index = 0;       // 1 sente, 0 gote
    std::uint8_t guard_enemy_side = 0;  // 0x80 - guard_side
    std::uint8_t guard_enemy_index = 0;
    std::uint8_t guard_king_sq = 0;  // 0 when the guarded king is not on the board
    int guard_free_neighbours = 0;   // count_free_king_neighbours(guard_side, guard_king_sq)
};
extern guard_context_t guard_context;

// By search_level: the depth bound of the knight-check and front-square rule (plus 1).
extern const std::uint8_t guard_depth_table[8];

// Moves that guard the own king, by depth and gain; returns cur_ply's candidate count.
int gen_king_guard(int side);
// Fills guard_context for the side as gen_king_guard does, without running a rule; false
// when the side's king is not on the board (guard_king_sq is then 0).
bool set_guard_context(int side);

// The neighbours of the square (walls left out) the other side does not attack in the full
// map that are empty, hold a piece of the other side or hold the side's own king.
int count_free_king_neighbours(int side, int square);
// sum_attacks_around taken only over the neighbours the guarded side (guard_context.guard_index)
// attacks less than twice.
int sum_weak_attacks_around(int square, int side);
// 1 when the enemy of the guarded side attacks the square at least as often as the guarded
// side does, or attacks it with a first attacker worth less than the piece on from.
int guard_square_unsafe(int from, int square);
// 1 when the piece on the square belongs to the guarded side's active castle plan and stands
// on its plan target; 0 off the board, in handicap games and without a plan.
int is_on_castle_target(int square);

// The rules, in the hub's order; each is callable alone once gen_king_guard (or a test) has
// set the context. Near the king (king_guard.cpp, king_guard_near.cpp):
void guard_pawn_vs_front_attackers();
void guard_king_step_out();
void guard_pinned_pieces();
void guard_pile_on_forked_target();
void guard_castle_corner_steps();
void guard_make_king_room();
void guard_pawn_behind_pawn_attack();
void guard_knight_and_front();
void guard_block_attack_lines();
void guard_defender_line_drops();
// The ten rules above in that order, with no depth gate: the king-side moves run them on a
// context set by set_guard_context.
void guard_rules_near_king();
// Lines (king_guard_near.cpp):
void guard_rook_file_entry();
void guard_cover_attacked_neighbours();
void guard_slider_interpositions();
// The enemy rook or dragon among the enemy's attackers of the square that stands on its
// file, 0 when none.
int enemy_rook_on_file_of(int square);
// Camp and major pieces (king_guard_camp.cpp):
void guard_camp_against_bishop_drop();
void guard_rook_sortie();
void guard_major_piece_moves();
void guard_edge_pawn_fronts();
void guard_endgame_neighbours();
void guard_attacked_near_guard();
void guard_corner_exit_drop();
void guard_silver_escape_from_gold();
// Guards around the king (king_guard_guards.cpp):
void guard_capture_neighbour_attackers();
void guard_bishop_pin_lines();
void guard_drop_next_to_king();
void guard_front_cover_of_guards();
void guard_silver_drop_vs_knight();
void guard_bring_guards_closer();
void guard_rook_side_shift();
void guard_pawn_drop_before_rook_file();

// When guard_trace_on is set, gen_king_guard appends the name of every rule it runs.
extern bool guard_trace_on;
extern std::vector<std::string_view> guard_trace;

}  // namespace quendo
