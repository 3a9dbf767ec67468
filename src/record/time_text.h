// Time texts of the record: the seconds of a move and the running total of its side.
#pragma once

#include <string>

namespace quendo {

struct kifu_node;

// "%02d:%02d:%02d": hours (modulo 100), minutes, seconds.
std::string format_hms(int seconds);
// The KIF time field of a move: its seconds as "%2d:%02d" (minutes, seconds), then "/" and
// the total of the side that made it as format_hms: 「 0:03/00:00:03」.
std::string move_time_text(const kifu_node* node);
std::string move_time_text_at(int move_number);
// The same from a move's seconds and its side's running total.
std::string move_time_text_of(int seconds, int total);

}  // namespace quendo
