/*
 * Defines the shell's process-wide values with the defaults they hold until start-up sets them,
 * and two helpers that read them: the window shift from the copy number and the list file lookup
 * through the folders.
 */
#include "program/shell_state.h"

#include "platform/files.h"

namespace quendo {

shell_mode app_mode = shell_mode::normal;
busy_kind busy_state = busy_kind::idle;
solve_kind solve_state = solve_kind::idle;
int drag_state = 0;
int instance_number = 1;
std::string os_name;
std::string program_folder;
std::string settings_folder;
std::string user_record_folder;
std::string env_folder;
std::string learn_folder;
std::string book_hash_folder;
std::string env_name = "QUENDO7D";
int env_named = 0;
int cd_mode = 0;
int settings_not_loaded = 0;
int cmdline_action = 0;
int print_on_start = 0;
int startup_done = 0;
std::uint8_t sound_capability = 0;
unsigned screen_colours = 16777216;
int screen_bpp = 24;
int installed_memory_mb = 0;
int toolbar_text_shown = 1;
int startup_piece_style = 0;

int instance_offset() {
    // Copy 1 gets 0, copy 3 gets 40.
    return (instance_number - 1) * 20;
}

std::string find_list_file(const std::string& stem) {
    for (const std::string* folder : {&settings_folder, &program_folder}) {
        // The folder must already end in '/', since no separator is added here.
        const std::string path = *folder + stem + ".txt";
        if (files::exists(path)) return path;
    }
    return "";
}

}  // namespace quendo
