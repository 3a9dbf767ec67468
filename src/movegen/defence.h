// The defence generator: the whole candidate list of a side that must answer a threat (the
// opponent's move in cur_move, made or only threatened, and the squares around the side's own
// king), and the answer functions it calls. Only gen_defence calls the def_* functions, after
// it has filled defence_context and rebuilt the attack maps; tests call them the same way.
#pragma once

#include <cstdint>

namespace quendo {

struct defence_context_t {
    std::uint8_t threat_from = 0;  // from byte of cur_move: a board square or a hand slot
    std::uint8_t threat_to = 0;    // to byte of cur_move without the promotion bit
    std::uint8_t own_index = 1;    // 1 when the defender is sente, 0 when gote
    std::uint8_t opponent_index = 0;
};
extern defence_context_t defence_context;

// Empties cur_ply's list and fills it with the side's (side code) answers to the move in
// cur_move and the threats around its own king, filtered and sorted; returns the count.
int gen_defence(int side);

// ---- Captures and discovered attacks (defence_captures.cpp) --------------------------------
void def_capture_piece(int side, int square, int base);
void def_answer_attackers(int square, int base, int side);
struct def_capture_pair {
    std::uint8_t from = 0;
    std::uint8_t to = 0;  // + 0x80 promotes
};
// Up to five captures of the opponent's better pieces into out; returns how many.
int def_list_captures(int minor, int side, def_capture_pair out[5]);
void def_discover_against(int side, int attacker);
void def_discover_line(int side, int square, int step, int attacker);
void def_discover_moves(int square, int step, int blocker, int attacker, int code, int kind);

// ---- Drops, guards and interpositions (defence_guards.cpp) ---------------------------------
void def_drop_guard(int side, int square);
void def_cut_battery(int side, int from, int to);
void def_cut_guard_line(int side, int square);
void def_interpose_near_king(int side, int square, int base);
void def_prune_unsupported_drops(int first_index);
int def_file_rook_attacker(int square);
void def_block_side_rook(int side, int square);
int def_bishop_diagonal_open(int side, int square);
void def_interpose_first_attacker(int side, int to);

// ---- Counter-attacks along lines, forks and attack moves (defence_lines.cpp) ---------------
void def_back_up_attackers(int side, int to);
void def_attack_along_origin(int side, int from, int to);
void def_counter_check_line(int from, int to, int side, int enemy_king);
void def_fork_attacker_and_king(int square, int base, int side);
void def_fork_square(int side, int square, int enemy_king, int attacker, int base, int kind);
void def_fork_on_file(int side, int enemy_king, int attacker, int base, int kind);
void def_attack_square_moves(int side, int square, int from, int to);
int def_onto_dropped_square(int from, int to, int dest);

}  // namespace quendo
