// The enable rules of the main window's commands: from the application mode and what runs
// at the moment, whether a command may run, its check mark and its changing menu text.
// The menus and toolbars ask before they are shown, and a command is asked again before
// it runs, so a disabled command cannot be run by its key either.
#pragma once

#include <array>
#include <string>

#include "program/shell_state.h"

namespace quendo {

struct CommandState {
    shell_mode app_mode = shell_mode::normal;
    busy_kind busy_state = busy_kind::idle;
    int drag_state = 0;
    solve_kind solve_state = solve_kind::idle;
    bool replay_running = false;
    bool hint_running = false;
    bool animating = false;  // a move is being animated
    bool book_adding = false;
    bool book_search_running = false;
    bool book_tree_output = false;
    bool book_reference_mode = false;
    // player_type of sente (0) and gote (1): a kind of settings/player_kinds.h.
    std::array<int, 2> player_type{0, 0};
    bool sente_to_move = true;
    bool awaiting_tcp_message = false;
    int teai = 0;
    int cur_move_no = 0;
    int kings_on_board = 2;
    bool side_to_move_has_king = true;
    int kifu_length = 0;
    bool has_other_lines = false;
    bool board_move_follows = false;
    std::string record_name;
    std::string file_name;
    bool has_bookmarks = false;     // of the record, or of the book in book editing
    std::string current_bookmark;   // the bookmark of the current node, if any
    bool has_comments = false;      // the record's
    bool book_has_comment = false;  // a book node's
    bool shift_held = false;
    int board_grain = 0;
    int stand_grain = 0;
    bool rotated_board = false;
    bool side_to_move_emphasis = true;
    bool show_last_piece = true;
    int thinking_display = 1;
    bool record_window_shown = true;
    int record_window_format = 0;
    int branch_display = 2;
    int comment_display = 3;
    bool kifu_branching = true;
    bool toolbar_text_shown = false;
    bool main_toolbar_visible = true;
    bool replay_toolbar_visible = true;
    bool status_bar_visible = true;
    std::array<std::string, 5> user_key_labels;
    int recent_count = 0;
};

struct CommandUi {
    bool enabled = true;
    int check = -1;      // -1 no mark, 0 unchecked, 1 checked
    bool radio = false;  // the mark is a radio dot
    std::string text;    // the menu text when the rule changes it, else empty
};

CommandUi command_update(int id, const CommandState& s);

}  // namespace quendo
