// Setting up positions: handicap start positions, the new game, classifying an edited or
// loaded position into a handicap code, committing an edited position as the record's start,
// and the checks a position must pass before the engine plays from it.
#pragma once

#include <string>

namespace quendo {

// The handicap code of the game: 0 even, 1 lance, 2 bishop, 3 rook, 4 rook and lance, 5 two
// pieces, 6 four, 7 six, 8 eight, 9 ten pieces, 10 other.
extern int teai;

// Result of classify_handicap and commit_edited_position for a position with two kings of one
// side; nothing was changed.
inline constexpr int two_kings_of_one_side = -2;
// The program's message for an error result of this header's routines; empty for 0 and 1.
std::string setup_error_text(int code);

// Writes the start position of handicap code 0..9 into the ply (on ply 0 also teban: sente for
// the even game, gote otherwise). Codes 10 and above change nothing.
void setup_handicap(int code, int ply);
// setup_handicap on ply 0, save_start_position, cur_move_no 0, the record's current node back
// to its start node, custom_start_flag 0.
void setup_new_game(int code);
// Rebuilds piece list and slot board of ply 0 from its board and hands and sets teai. Returns
// 0, or two_kings_of_one_side (ply 0 and teai unchanged).
int classify_handicap();
// Gives the pieces of kind 1..7 on ply 0 their slots in index order; pieces beyond the
// kind's slot count disappear; trailing free hand slots are trimmed from the hand end.
void rebuild_piece_slots(int kind);
// Moves a lone king sitting in the other colour's king slot into its own slot.
void fix_king_slots();
// After board editing or loading: fix_king_slots, classify_handicap, save_start_position and
// check_custom_start (teai, side). Returns the custom-start flag (0 or 1), or
// two_kings_of_one_side when the position was refused (nothing committed).
int commit_edited_position(int side);
// Sets custom_start_flag: 0 when ply 0 is the standard position of the handicap and the side
// is its usual side to move, else 1 (always 1 for code 10). Uses ply 1 as scratch.
int check_custom_start(int code, int side);

// Checks before play: 0 when both kings stand on the board, else -1.
int check_kings_present();
// 1 when an unpromoted knight of ply 0 stands on its last rank.
int has_stuck_knight();
// 1 when the side attacks the other side's king in cur_ply.
int side_gives_check(int side);

}  // namespace quendo
