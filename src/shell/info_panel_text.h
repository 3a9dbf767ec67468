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
// The move number the panel shows: that of the position the user sees, so one less while a
// provisional move stands (never below 0).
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

// The running clock of the side to move, shown once a second while it thinks.
struct clock_rules {
    bool human = true;           // the side is played by a person at this board
    bool clock_applies = false;  // the game is timed
    int main_minutes = -1;       // -1 unlimited
    int byoyomi = 0;             // seconds per move once the main time is used up
};
enum clock_colour : int { clock_black = 0, clock_blue = 1, clock_red = 2 };
enum byoyomi_call : int { call_none = 0, call_seconds = 1, call_count = 2 };
struct running_clock_view {
    std::string text;
    int colour = clock_black;
    int call = call_none;  // which byo-yomi voice is due this second, with call_value
    int call_value = 0;
};
// total_before: the mover's total before this move; seconds: the running move's seconds.
running_clock_view running_clock(int total_before, int seconds, const clock_rules& rules);

}  // namespace quendo
