// The program's command line. Options are whole words beginning with '-' or '/', their
// letters in either case; an argument that names an existing file or folder is always a
// file, so that paths such as /home/pat/a.kif are never read as options.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendo {

struct CommandLine {
    // /E<name>: the environment file's base name.
    std::string env_name = "QUENDO7D";
    bool env_named = false;
    // /CD or /cd.
    bool cd_mode = false;
    // /X, /Y (main window) and /KX, /KY (record window) positions.
    std::optional<int> main_x, main_y, record_x, record_y;
    // The record or book to open, and +N: the move to go to after opening or pasting.
    std::string file;
    std::optional<int> goto_move;
    bool paste = false;       // /C
    bool replay = false;      // /R
    bool resume = false;      // /G
    bool board_edit = false;  // /B
    bool print = false;       // /P (print_on_start)
    // A file, /B, /C, /G, /R or /P was given: the splash and opening screens are skipped.
    bool action = false;
    bool help = false;  // --help, -h, /?
    // Options the program does not know; they are ignored.
    std::vector<std::string> unknown;
};

// The steps the command line asks for after start-up, in the order they run: the file or
// the paste, then the move number, then exactly one of replay, resume, board editing and
// printing.
enum class StartupAction { open_file, paste, go_to_move, replay, resume, board_edit, print };
std::vector<StartupAction> startup_actions(const CommandLine& line);

// Reads the arguments (without the program name). exists tells whether a path names an
// existing file or folder.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::function<bool(const std::string&)>& exists);

// A one-line summary of what was read, for tests and --dump-state.
std::string describe(const CommandLine& line);

}  // namespace quendo
