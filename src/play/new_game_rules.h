// The rules of the new-game and players dialogs that need no window: the list indexes of
// the time settings, the checks before a game may start, the side labels and the names of
// the players, and the time-limit text of the record header.
#pragma once

#include <string>

namespace quendo {

// Main time in minutes (-1 unlimited) and its list index: 0 "0分", 1 "10分", 2 "20分",
// 3 "30分", 4 "60分", 5 "無制限".
int main_time_index(int minutes);
int main_time_of_index(int index);
// Byo-yomi seconds and its list index: 0, 5, 10, 20, 30, 60 seconds.
int byoyomi_index(int seconds);
int byoyomi_of_index(int index);

// What the time page may not be set to: the text of the refusal, or "" when it is allowed.
// The computer's check applies when a computer plays; the human's check always applies.
std::string time_settings_refusal(bool computer_plays, int com_time_index, int com_seconds,
                                  int human_time_index, int byoyomi_index);
// Two remote players cannot meet at this board.
bool both_sides_remote(int sente_type, int gote_type);
inline constexpr const char* both_remote_text = "先手、後手共に通信にすることはできません。";

// "先手：" and "後手：", or "下手：" and "上手：" in a handicap game; side_index 0 is sente.
std::string side_label(int teai, int side_index);
// The name a player of that type is shown with in the dialog: a serial side's name begins
// with "通信:", a TCP/IP side's with "Net:".
std::string remote_display_name(int type, const std::string& name);
// A computer side's display name: "Quendo L<level + 1>".
std::string computer_display_name(int level);

// The header's 持ち時間 text for a game between these players, or "" to leave it empty.
std::string time_limit_header(int sente_type, int gote_type);
// One side's time text: "無制限", "%d分切れ負け" or "%d分＋%d秒".
std::string time_limit_text(int minutes, int seconds);

// The board is turned so that the one human plays from the bottom: the new value of the
// reversed flag.
int board_reversed_for(int sente_type, int gote_type, int reversed);

}  // namespace quendo
