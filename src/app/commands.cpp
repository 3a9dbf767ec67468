#include "app/commands.h"

#include <QApplication>
#include <map>

#include "app/mate_commands.h"
#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_editor.h"
#include "book/book_load.h"
#include "platform/platform.h"
#include "play/hint.h"
#include "play/net/net_link.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/bookmarks.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/menus.h"

namespace quendo::app {

namespace {
std::map<int, CommandHandler>& handlers() {
    static std::map<int, CommandHandler> table;
    return table;
}

// The toolbar and key-only commands that have no menu text of their own.
std::string extra_name(int id) {
    switch (id) {
        case cmd::info_toolbar:
            return "情報";
        case cmd::stop_thinking:
            return "思考の中止";
        case cmd::stop_solving:
            return "詰将棋の中止";
        case cmd::back_one:
            return "１手戻す";
        case cmd::book_reference_run:
            return "定跡参照し、外れるまで進める";
        case cmd::sennichite:
            return "千日手";
        default:
            return "";
    }
}
}  // namespace

void set_command_handler(int id, CommandHandler handler) {
    handlers()[id] = std::move(handler);
}

bool has_command_handler(int id) {
    return handlers().count(id) != 0;
}

CommandHandler command_handler(int id) {
    const auto it = handlers().find(id);
    return it == handlers().end() ? CommandHandler{} : it->second;
}

void clear_command_handlers() {
    handlers().clear();
}

CommandState current_command_state() {
    CommandState s;
    s.app_mode = app_mode;
    s.busy_state = busy_state;
    s.drag_state = drag_state;
    s.solve_state = solve_state;
    s.hint_running = hint_running != 0;
    s.replay_running = replay_is_running();
    s.teai = teai;
    s.rotated_board = rotated_board != 0;
    s.player_type = {player_type[0], player_type[1]};
    // While the computer ponders, the commands see the person's position, not the prediction.
    s.sente_to_move = shown_side_to_move() == 0x80;
    s.cur_move_no = shown_move_no();
    s.awaiting_tcp_message = net_waiting != 0;
    // Kings of the game position (ply 0): the pondering worker owns the plies above it and
    // the stack's current-ply pointers, so they are not touched here.
    s.kings_on_board = (is_board_square(piece_list[0][sente_king_slot]) ? 1 : 0) +
                       (is_board_square(piece_list[0][gote_king_slot]) ? 1 : 0);
    s.side_to_move_has_king = is_board_square(piece_list[0][king_slot(s.sente_to_move)]);
    if (!kifu_pool.empty() && kifu_current) {
        s.kifu_length = kifu_length();
        s.has_other_lines = kifu_has_other_lines() != 0;
        s.board_move_follows = kifu_has_next_move() != 0;
        s.has_comments = kifu_has_comments() != 0;
        if (const std::string* mark = bookmark_name_of_node(kifu_current))
            s.current_bookmark = *mark;
    }
    s.has_bookmarks = bookmark_count() > 0;
    s.book_adding = book_add_running != 0;
    s.book_tree_output = book_tree_running != 0;
    s.book_reference_mode = book_reference_mode != 0;
    if (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held) {
        // Book editing: the bookmarks and comments are the book's.
        s.has_bookmarks = book_bookmark_count() > 0;
        const std::string* mark = book_bookmark_name_of_node(book_editor_node);
        s.current_bookmark = mark ? *mark : std::string();
        const std::string* comment = book_comment_current();
        s.book_has_comment = comment && !comment->empty();
    }
    // The record's file: the sibling-file and database commands need one.
    s.record_name = record_name;
    s.file_name = record_file_name;
    s.shift_held = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    s.board_grain = board_grain;
    s.stand_grain = stand_grain;
    s.side_to_move_emphasis = side_to_move_emphasis != 0;
    s.show_last_piece = show_last_piece != 0;
    s.thinking_display = thinking_display;
    s.record_window_shown = record_window_shown != 0;
    s.record_window_format = record_window_format;
    s.branch_display = branch_display;
    s.comment_display = comment_display;
    s.kifu_branching = kifu_branching != 0;
    s.toolbar_text_shown = toolbar_text_shown != 0;
    s.user_key_labels = user_key_labels;
    s.recent_count = recent_list.GetCount();
    return s;
}

CommandUi command_ui(int id) {
    CommandState s = current_command_state();
    return command_update(id, s);
}

bool run_command(int id) {
    if (!command_ui(id).enabled) return false;
    auto it = handlers().find(id);
    // Every command of the menus, keys and toolbars has a handler (a test walks them all);
    // an id without one does nothing.
    if (it == handlers().end() || !it->second) return false;
    // The handler may replace itself: run a copy.
    CommandHandler handler = it->second;
    handler();
    return true;
}

std::string command_name(int id) {
    for (const MenuEntry& e : main_menu_table()) {
        if (e.id != id) continue;
        std::string text = e.text;
        text = text.substr(0, text.find('\t'));
        std::size_t amp = text.find('&');
        if (amp != std::string::npos && amp + 1 < text.size()) {
            // "名前(&A)..." loses "(&A)"; "KI&F形式" loses only the '&'.
            if (amp > 0 && text[amp - 1] == '(' && amp + 2 < text.size() && text[amp + 2] == ')')
                text.erase(amp - 1, 4);
            else
                text.erase(amp, 1);
        }
        while (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0)
            text.resize(text.size() - 3);
        return text;
    }
    std::string extra = extra_name(id);
    return extra.empty() ? std::to_string(id) : extra;
}

}  // namespace quendo::app
