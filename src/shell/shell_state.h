// The application shell's process-wide values: the application mode and busy state that
// every command's enable rule reads, which copy of the program this is, its folders and
// the start-up flags. Set by the start-up and read throughout the program.
#pragma once

#include <cstdint>
#include <string>

namespace quendo {

// 0 a game with a human to move, 1 a piece held in a game, 2 board editing, 3 a piece held
// in board editing, 4 normal, 5 replay dialog open, 8 print preview, 9 book editing, 10 a
// piece held in book editing, 11 mate-problem match, 12 a piece held in the match.
extern int app_mode;
// 0 idle, 1 the computer thinks or a remote move is awaited, 2 a record analysis runs.
extern int busy_state;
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
