#include "shell/record_window_lines.h"

#include <algorithm>
#include <cstdio>

#include "book/book_editor.h"
#include "play/apply_move.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "record/time_text.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "shell/info_panel_text.h"

namespace quendo {

namespace {

bool book_editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

int mark_style() {
    return (gaiji_display ? 3 : 1) + (notation_style & 1);
}

// The traditional notation is used only where the record's moves were checked by the rules
// (or a computer made them), since its relative words need a legal position.
bool traditional_text() {
    if (notation_style != 2 && notation_style != 3) return false;
    return rule_check || player_type[0] != player_human || player_type[1] != player_human ||
           book_editing();
}

// Puts a mark in place of the first blank of a padded move text, or after it.
void put_mark(std::string& text, char mark) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        text += mark;
    else
        text[blank] = mark;
}

std::string move_time_tail(int n, const kifu_node*) {
    // The panel's text: minutes modulo 100, so the column keeps its width.
    return panel_move_time_text(n);
}

// In book editing the column tells how many book moves the position before the move has,
// where there is a choice: "→ 3"; four blanks where the book has one move or none.
std::string book_moves_tail(int n) {
    const int count = book_edit_child_count(n - 1);
    if (count < 2) return "    ";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "→%2d", count);
    return buffer;
}

}  // namespace

std::string record_move_text(const kifu_node* node, int width) {
    if (!node) return std::string();
    if (traditional_text()) return move_text_of_node(0, mark_style(), node, width);
    return kif_move_text_of_node(0, mark_style(), node, width);
}

std::string record_heading(RecordFormat format) {
    const kifu_node* start = kifu_start_node();
    const char comment = start && !start->comment.empty() ? '*' : ' ';
    const char mark = start && bookmark_name_of_node(start) ? '&' : ' ';
    char buffer[96];
    if (book_editing())
        std::snprintf(buffer, sizeof buffer, " ==%c開始局面%c==    分岐数", comment, mark);
    else if (format == RecordFormat::times)
        std::snprintf(buffer, sizeof buffer, " ==%c開始局面%c==       消費時間(1手/累積)", comment,
                      mark);
    else
        std::snprintf(buffer, sizeof buffer, " ==%c開始局面%c==  分岐                    ", comment,
                      mark);
    return buffer;
}

std::string record_move_line(int n, RecordFormat format) {
    const kifu_node* node = kifu_node_at(n);
    if (!node || n < 1) return std::string();
    const bool branches = format == RecordFormat::branches;
    std::string text = record_move_text(node, branches ? 10 : 18);
    const bool own_alternatives = branches && node->sibling;
    if (kifu_is_branch_point(n) && !own_alternatives) put_mark(text, '+');
    if (bookmark_name_of_node(node)) put_mark(text, '&');
    char number[16];
    // Numbers of four digits keep the column: 1234 is listed as 234.
    std::snprintf(number, sizeof number, n < 1000 ? "%3d%c" : "%03d%c", n % 1000,
                  node->comment.empty() ? ' ' : '*');
    std::string line = number + text;
    if (book_editing()) return line + (branches ? " " : "") + book_moves_tail(n);
    if (!branches) return line + move_time_tail(n, node);
    line += ' ';
    for (const kifu_node* alt = node->sibling; alt; alt = alt->sibling)
        line += record_move_text(alt, 10);
    return line;
}

LineShade record_line_shade(int line) {
    const int current = record_current_line();
    if (line == 0) return current == 0 ? LineShade::current : LineShade::white;
    const kifu_node* node = kifu_node_at(line);
    const bool on_variation = node && kifu_on_variation(node);
    if (line == current) {
        // A display of 256 colours or fewer has no shade between the two.
        return on_variation && screen_colours > 256 ? LineShade::current_on_variation
                                                    : LineShade::current;
    }
    if (book_editing()) return LineShade::white;
    return on_variation ? LineShade::variation : LineShade::white;
}

// While a provisional move stands it is the record's current node, the last of the line
// (it was just added): the window ends one line earlier, at the person's position.
int record_line_count() {
    return pondering ? shown_move_no() : kifu_length();
}

int record_current_line() {
    return shown_move_no();
}

int record_first_visible(int lines, int current, int visible) {
    return std::max(0, std::min(current, std::min(lines, current + 3) - visible + 1));
}

int record_scroll_max(int lines, int visible) {
    return std::max(0, lines - visible + 1);
}

std::string record_window_title() {
    const int provisional = pondering ? 1 : 0;
    const int line_moves = pondering ? shown_move_no() : kifu_length_moves();
    const int all_moves = kifu_count_board_moves() - provisional;
    char buffer[64];
    if (line_moves == all_moves)
        std::snprintf(buffer, sizeof buffer, "棋譜 %d手", line_moves);
    else
        std::snprintf(buffer, sizeof buffer, "棋譜 %d手 / %d手", line_moves, all_moves);
    return buffer;
}

int record_click_column(int x, int char_width) {
    const int w = std::max(1, char_width);
    if (x <= 14 * w) return 1;
    return std::min(9, 2 + (x - 14 * w - 1) / (10 * w));
}

kifu_node* record_click_target(int line, int column) {
    kifu_node* node = kifu_node_at(line);
    if (!node || line < 1) return nullptr;
    // At most nine alternatives are looked at, as many as the columns a line can show.
    for (int i = 1; i < column && node; ++i) node = node->sibling;
    return node;
}

bool record_jump_to(int line) {
    if (line < 0 || line > kifu_length() || line == cur_move_no) return false;
    if (line < cur_move_no) {
        kifu_modosu_to(line);
    } else {
        while (cur_move_no < line)
            if (kifu_susumeru() != 0) break;
    }
    notify_position_changed();
    return true;
}

bool record_jump_to_node(kifu_node* node) {
    const int index = kifu_node_index(node);
    // A result move is no position: stepping onto one would send the record to its start.
    if (index < 0 || node == kifu_current || (node->is_result() && node != kifu_start_node()))
        return false;
    kifu_go_to_node(index);
    notify_position_changed();
    return true;
}

}  // namespace quendo
