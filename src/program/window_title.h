// The main window's title, chosen from the application's state by a fixed table of rows;
// the first row that matches gives the form.
#pragma once

#include <functional>
#include <string>

#include "program/shell_state.h"

namespace quendo {

struct TitleState {
    std::string env_name;    // the environment file's name
    bool env_named = false;  // named on the command line: the product name shows it
    shell_mode app_mode = shell_mode::normal;
    busy_kind busy_state = busy_kind::idle;
    solve_kind solve_state = solve_kind::idle;
    // The record: its name without extension (empty: no record name) and its file name
    // with the extension, and whether it is modified.
    std::string record_name;
    std::string record_file_name;
    bool record_modified = false;
    // 大会 (0 none, 1 25-minute games, 2 30-minute games, 3 byo-yomi only) with the
    // computer's think limit and main time for form 3.
    int tournament_clock = 0;
    int think_seconds = 30;
    int com_main_time = 0;
    // The book being edited (path) and its modified count.
    std::string book_path;
    int book_modified = 0;
};

std::string frame_title(const TitleState& state);

// The title state of this moment: the shell's mode and busy state, the environment name and
// the clock settings, completed by the sources that the record, book and mate subsystems
// add (their names, modified marks and the solving state).
TitleState current_title_state();
void add_title_source(std::function<void(TitleState&)> source);
// Sets the main window's title from the current state (called after every change of mode
// or record); the main frame installs where the text goes.
void update_frame_title();
void set_frame_title_sink(std::function<void(const std::string&)> sink);

}  // namespace quendo
