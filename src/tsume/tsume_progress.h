// The mate search's progress text in the status bar: the length tried and the line being
// read, from the solvers' move line.
#pragma once

namespace quendo {

// kind 0: "%2d手詰、%sを読んでいます..." with n the mate length tried; otherwise the
// progress form with n the progress value. plies: how many moves of the line to show (1 the
// checking move only, 3 up to three, more up to five).
void show_mate_search_progress(int kind, int n, int from, int to, int plies);

}  // namespace quendo
