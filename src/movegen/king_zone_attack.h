// The king-zone attack's shared state and its parts: gen_king_zone_attack (movegen/offence.h)
// sets king_zone_target, scores the squares around the enemy king through king_zone_table and
// runs the parts below near the root. Every part adds to cur_ply's movlist itself and reads
// king_zone_target of the most recent call.
#pragma once

#include <cstdint>

namespace quendo {

struct king_zone_target_t {
    std::uint8_t attacker_index = 0;    // 1 sente, 0 gote
    std::uint8_t defender_index = 0;    // 1 - attacker_index
    std::uint8_t defended_king_sq = 0;  // the attacked king's square
};
extern king_zone_target_t king_zone_target;

// The pattern step's scored moves (from: board square or hand slot; to: 0x80 promotes).
struct king_zone_entry {
    int from = 0;
    int to = 0;
    int score = 0;
};
struct king_zone_table_t {
    static constexpr int capacity = 127;
    int count = 0;
    king_zone_entry entry[capacity];
};
extern king_zone_table_t king_zone_table;

// The parts (king_zone_parts.cpp).
void kzone_file_attack(int side, int king_square);
void kzone_stack_lines(int side, int king_square);
void kzone_step_off_line(int side, int square, int slider, int step);
void kzone_cut_slider_guard(int side, int centre);
void kzone_knight_approach(int side);
void kzone_knight_to_square(int square);
void kzone_clear_knight_squares(int side);
void kzone_vacate_knight_square(int side, int square);
void kzone_back_rank_attack(int side);
void kzone_capture_guards(int side);
// 1 when a bishop or rook drop would be one too many on its line toward the pattern square
// (king_zone.cpp, beside the table it counts).
int kzone_drop_line_limit(int from, int to, int pattern_square);

// The sacrifice test the pattern step asks (test_piece_sacrifice); tests swap it to count or
// script its answers.
extern int (*kzone_sacrifice_test)(int side, int from, int to);

}  // namespace quendo
