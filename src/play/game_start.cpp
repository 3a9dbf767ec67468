#include "play/game_start.h"

#include <string>

#include "platform/files.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_flow.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// The engine's tables for the game: false when the position cannot be played (the engine
// has shown why) and the mode is put back.
bool engine_ready(bool continued, shell_mode saved_mode) {
    if (!game_links.start_engine_game) return true;
    if (game_links.start_engine_game(continued) >= 0) return true;
    app_mode = saved_mode;
    return false;
}

// A board-diagram file becomes a record of the same name with ".kif", unless such a file
// exists already: then it is a new record without a file.
void name_record_after_diagram() {
    if (current_file_type() != 2) return;
    std::string path = record_file_path;
    const auto dot = path.find_last_of('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.erase(dot);
    path += ".kif";
    if (files::exists(path)) {
        record_file_path.clear();
        record_file_name = new_record_name;
        record_name = new_record_name;
    } else {
        set_current_file_name(path);
    }
}

// A game plays on its own board: the book reference of the replayed record ends.
void end_book_reference() {
    if (shell_hooks.end_book_reference) shell_hooks.end_book_reference();
}

}  // namespace

void start_new_game(int handicap) {
    end_book_reference();
    const shell_mode saved_mode = app_mode;
    app_mode = shell_mode::game;
    resumed_game = 0;
    teai = handicap;
    kifu_clear();
    setup_new_game(handicap);
    kifu_current = kifu_start_node();
    cur_move_no = 0;
    take_root_snapshot();
    if (!engine_ready(false, saved_mode)) return;
    record_file_path.clear();
    record_file_name = new_record_name;
    record_name = new_record_name;
    // The title names the new record (and the game mode) from the start, not the last file.
    update_frame_title();
    notify_position_changed();
    start_game();
}

void continue_game() {
    if (app_mode != shell_mode::normal) return;
    end_book_reference();
    name_record_after_diagram();
    const shell_mode saved_mode = app_mode;
    app_mode = shell_mode::game;
    resumed_game = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    take_root_snapshot();
    if (!engine_ready(true, saved_mode)) return;
    start_game();
}

void seek_resume_point() {
    const kifu_node* node = kifu_current;
    if (cur_move_no >= 1 && node && node != kifu_start_node() && node->is_result()) {
        const int from = node->from, to = node->to;
        take_back_move(apply_silent, sound_none);
        kifu_cut_child(kifu_current, from, to);
        return;
    }
    while (kifu_current && kifu_current->child) {
        if (kifu_current->child->is_result()) {
            kifu_truncate_after(cur_move_no);
            break;
        }
        if (kifu_susumeru() != 0) break;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    take_root_snapshot();
}

void resume_game() {
    if (player_type[0] == player_tcpip || player_type[1] == player_tcpip) {
        platform::show_error("TCP/IP との対局を再開することはできません。");
        return;
    }
    if (app_mode != shell_mode::normal) return;
    end_book_reference();
    resumed_game = 1;
    seek_resume_point();
    const shell_mode saved_mode = app_mode;
    app_mode = shell_mode::game;
    if (!engine_ready(false, saved_mode)) return;
    if (record_name.empty()) {
        record_name = new_record_name;
        record_file_name = new_record_name;
    }
    notify_position_changed();
    start_game();
}

void players_changed() {
    if (app_mode != shell_mode::game) return;
    const std::string missing = missing_player_text(player_type[0], player_type[1]);
    if (!missing.empty() ||
        (game_links.start_engine_game && game_links.start_engine_game(true) < 0)) {
        // The game cannot go on with these players: it ends as interrupted.
        if (!missing.empty()) platform::show_warning(missing);
        game_result_command(kifu_interrupt);
        return;
    }
    if (player_type[0] == player_computer && player_type[1] == player_computer)
        computer_vs_computer();
    else if (player_type[static_cast<std::size_t>(player_index(teban))] == player_computer)
        computer_move(1);
}

}  // namespace quendo
