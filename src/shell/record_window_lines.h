// What the record window shows and what a click on it selects, as plain functions of the
// record, the settings and the shell state (no drawing): the lines of the current line of
// play, their backgrounds, the scroll position that keeps the current move in view, the
// title, and the target of a click.
#pragma once

#include <string>

namespace quendo {

struct kifu_node;

enum class RecordFormat { times = 0, branches = 1 };

// Background of a line.
enum class LineShade {
    white,
    current,               // the current move
    current_on_variation,  // the current move on a variation (a darker current colour)
    variation,             // a move on a variation
};

// The heading (line 0).
std::string record_heading(RecordFormat format);
// The line of move n (1 and up) of the current line.
std::string record_move_line(int n, RecordFormat format);
// The move text of a node as the window shows it, padded to width bytes.
std::string record_move_text(const kifu_node* node, int width);
LineShade record_line_shade(int line);

// Number of lines after the heading (the moves of the current line) and the current move,
// both without the provisional move of a pondering search.
int record_line_count();
int record_current_line();
// First visible line with v visible lines: up to three moves after the current one stay in
// view. The scroll range runs from 0 to record_scroll_max.
int record_first_visible(int lines, int current, int visible);
int record_scroll_max(int lines, int visible);
// "棋譜 %d手", or "棋譜 %d手 / %d手" when the record holds more moves than its current line.
std::string record_window_title();

// The alternative a click at x selects in the branches format: 0 for the move's own line at
// that number counted from the first continuation of its parent, with char_width the
// average character width of the record font.
int record_click_column(int x, int char_width);
// The node a click on line at column targets: the move itself for column 1, then its later
// alternatives; none when the column is beyond them.
kifu_node* record_click_target(int line, int column);

// The stepping of the record to a move of the current line, or to any node; then the
// position listeners are told. False when nothing changed.
bool record_jump_to(int line);
bool record_jump_to_node(kifu_node* node);

}  // namespace quendo
