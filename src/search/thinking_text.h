// The status-bar texts of a thinking engine: the root move being read, the best line so far
// with the evaluation in words, the hint's line and the counters of the alternative-mate
// check. The text builders are plain functions of the current board (ply cur_ply) and the
// root best line (row 0 of pv_table); the show_ functions put them into the status bar.
// The platform's status functions may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "tsume/tsume_progress.h"

namespace quendo {

// The words for a score seen from the side that makes the root move (side 0x80 sente, 0
// gote): 先手/後手 in an even game, 下手/上手 in a handicap game. The bands are not
// symmetric: +300 is already やや優勢 while -300 is still 互角.
std::string evaluation_words(int side, int score);
// root_move_text and line_move_text, the move texts of these lines, are shared with the
// mate search's progress text (tsume/tsume_progress.h).
// "最善：" with the best move and up to two following moves (marks ▲ and △), for the
// analysis comment; empty when (from, to) is not the head of the root best line, and with
// cut_if_single also when no following move exists.
std::string best_line_text(int from, int to, int cut_if_single);

void show_thinking_message();
void show_reading_move(int from, int to);
void show_best_line(int from, int to, int score);
void show_hint_line(int from, int to, int score);
void clear_status_text();
void show_cook_check_counts(int cooks, int non_unique, int order_swaps, int detours);

}  // namespace quendo
