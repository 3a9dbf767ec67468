// The mate search's progress text in the status bar: the length tried and the line being
// read, from the solvers' move line.
#pragma once

#include <string>

namespace quendo {

// kind 0: "%2d手詰、%sを読んでいます..." with `count` the mate length tried; otherwise the
// progress form "進行度：%2d、読み：%s、空きメモリ：%d%%" with `count` the progress value and the
// free memory percentage free_percent. plies: how many moves of the line to show (1 the checking
// move only, 3 up to three, more up to five). Nothing while a mate-problem match runs or
// thinking texts are off.
void show_mate_search_progress(int kind, int count, int from, int to, int plies);
void show_mate_search_progress(int kind, int count, int from, int to, int plies, int free_percent);

// True on the pondering worker while its predicted move stands unseen on the board: the
// person is to move, so the worker's search (and any mate search inside it) writes nothing
// into the status bar. After a hit the person sees the move and the search shows again.
bool ponder_search_silent();

// The text of a move about to be made on the current ply's board, in the notation the
// settings choose (the compact form padded to 10 bytes, or the traditional form, which gets
// one ideographic blank when keep is 0 and it is 8 bytes long).
std::string root_move_text(int from, int to, int keep);
// The short form of a following move of a line: the compact text without the source square
// where the piece and destination leave no doubt, without 打 where only a drop could get
// there, 同 without its blank, no trailing blanks.
std::string line_move_text(int from, int to, int piece, int previous_to);

}  // namespace quendo
