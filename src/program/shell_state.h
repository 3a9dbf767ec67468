// The application shell's process-wide values: the application mode and busy state that
// every command's enable rule reads, which copy of the program this is, its folders and
// the start-up flags. Set by the start-up and read throughout the program.
#pragma once

#include <cstdint>
#include <string>

namespace quendo {

// The application mode: what the board and the commands serve at the moment. The numbers
// are kept as the enable rules and the title were written with them; each mode in which a
// piece can be picked up has a piece-held mode of its own.
enum class shell_mode : int {
    game = 0,  // a game with a human to move
    game_piece_held = 1,
    editing = 2,  // board editing
    editing_piece_held = 3,
    normal = 4,
    replay = 5,  // the replay dialog is open
    print_preview = 8,
    book_editing = 9,
    book_piece_held = 10,
    match = 11,  // mate-problem match, the user attacking
    match_piece_held = 12,
};
extern shell_mode app_mode;

// The mode after a piece was picked up in the mode, and after a held piece was put back or
// played; any other mode stays as it is.
constexpr shell_mode piece_picked_up(shell_mode m) {
    switch (m) {
        case shell_mode::game:
            return shell_mode::game_piece_held;
        case shell_mode::editing:
            return shell_mode::editing_piece_held;
        case shell_mode::book_editing:
            return shell_mode::book_piece_held;
        case shell_mode::match:
            return shell_mode::match_piece_held;
        default:
            return m;
    }
}
constexpr shell_mode piece_put_down(shell_mode m) {
    switch (m) {
        case shell_mode::game_piece_held:
            return shell_mode::game;
        case shell_mode::editing_piece_held:
            return shell_mode::editing;
        case shell_mode::book_piece_held:
            return shell_mode::book_editing;
        case shell_mode::match_piece_held:
            return shell_mode::match;
        default:
            return m;
    }
}
constexpr bool is_piece_held_mode(shell_mode m) {
    return piece_put_down(m) != m;
}
// The mode's number, for the start-up dump and the tests' messages.
constexpr int mode_number(shell_mode m) {
    return static_cast<int>(m);
}

// What runs while the window keeps serving messages; every command handler looks here
// first, since the message pump lets commands arrive during a search.
enum class busy_kind : int {
    idle = 0,
    searching = 1,  // the computer thinks, a mate is solved or a remote move is awaited
    analysing = 2,  // a record analysis runs
};
extern busy_kind busy_state;

// Sets busy_state for a scope and puts back what was there however the scope is left, so an
// exception out of a search never leaves the window refusing every command.
class busy_guard {
  public:
    explicit busy_guard(busy_kind kind) : saved_(busy_state) { busy_state = kind; }
    ~busy_guard() { busy_state = saved_; }
    busy_guard(const busy_guard&) = delete;
    busy_guard& operator=(const busy_guard&) = delete;

  private:
    busy_kind saved_;
};

// The mate command that runs (the solve_state of the mate commands): none, a solve, or the
// alternative-mate check.
enum class solve_kind : int {
    idle = 0,
    solving = 1,
    checking_alternatives = 2,
};
// The mate command that runs now; set by the mate commands, read by the board's menus.
extern solve_kind solve_state;
// 0 no piece held, 1 a piece follows the mouse with the button held, 2 held after a click.
extern int drag_state;

// Which copy of the program this is (1..32, 33 when all numbers were taken); windows of
// copy n are shifted by (n - 1) * 20 pixels right and down.
extern int instance_number;
// The operating system's name as reports and the environment file header show it.
extern std::string os_name;

// Folders, each ending in '/'.
extern std::string program_folder;
extern std::string settings_folder;
extern std::string user_record_folder;
extern std::string env_folder;
extern std::string learn_folder;
extern std::string book_hash_folder;

// The list file `stem`.txt (player names, tournaments, openings, ...): the user's own copy in
// the settings folder first, then the one the program ships; empty when neither exists. The
// menu's text-file editor opens the same file, so an edited list is the one that is read.
std::string find_list_file(const std::string& stem);

// The environment file's base name and whether the command line named it.
extern std::string env_name;
extern int env_named;
// CD mode: the environment file is not written, profile piece and toolbar values are not
// read, learning is off and no autosave is made.
extern int cd_mode;
// The environment file was not read: the main window opens at its default place.
extern int settings_not_loaded;
// The command line asks for an action: the splash and opening screens are skipped.
extern int cmdline_action;
extern int print_on_start;
// Set as the last step before the command-line actions; until then window moves and view
// sizes are not followed.
extern int startup_done;
// 0 no usable sound output, 1 a device that cannot play 22 kHz 16-bit, 2 usable.
extern std::uint8_t sound_capability;
extern unsigned screen_colours;
extern int screen_bpp;
extern int installed_memory_mb;
// The toolbars show their labels (profile "toolbar"/"text").
extern int toolbar_text_shown;
// The piece typeface style read from the profile at start-up ("Piece"/"font").
extern int startup_piece_style;

// The offset of this copy's windows: (instance_number - 1) * 20 pixels.
int instance_offset();

}  // namespace quendo
