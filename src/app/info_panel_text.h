// The texts of the information panel: the players, their times, the handicap, the move
// number, the last move, the side to move and the three user-defined lines expanded from
// their templates. Plain C++ over the record and the game position.
#pragma once

#include <string>

namespace quendo {

// A text padded with blanks to 20 bytes; longer texts stay whole.
std::string pad_to_20(const std::string& text);
// "%02d:%02d" of minutes modulo 100 and seconds.
std::string format_ms(int seconds);
// The move number the panel shows: one less while pondering (never below 0).
int panel_move_number();
// "%s / %s": the seconds of move m and the mover's total up to it.
std::string panel_move_time_text(int move_number);
// Whether move m was made by sente (odd moves when the start position has sente to move).
bool move_made_by_sente(int move_number);

std::string panel_player_line(int side);
std::string panel_handicap_line();
std::string panel_move_number_line();
std::string panel_last_move_line();
std::string panel_side_to_move_line();

// Expands a template; an escape the table does not know is noted in bad_escape (its letter,
// 0 when none) and appends nothing.
std::string expand_info_format(const std::string& format, char& bad_escape);
// The template of user line 1..3 (the mate-problem set for a mate-problem record).
const std::string& info_line_format(int line);

}  // namespace quendo
