// Commands of the menus that the shell carries out itself: starting the two database
// programs and opening the candidate-list text files with the desktop's editor.
#pragma once

#include <string>
#include <vector>

namespace quendo::app {

void install_shell_commands();

// Starts a database program by its configured path. A failure beeps and shows
// "起動に失敗しました。(path)"; false then.
bool launch_database(const std::string& path, const std::vector<std::string>& args);

// Opens the candidate list of a text field for editing: "<name>.txt" in the settings
// folder, then in the program folder, then the same for the second name; when none opens,
// a beep and "テキストファイル(...)の編集に失敗しました。" with the first name.
bool edit_text_file(const std::string& name, const std::string& second_name);

// Opens the record file in the editor of the settings (the path its only argument), or with
// the desktop's application when none is set; a failure beeps and says which file.
bool open_record_in_editor(const std::string& path);

}  // namespace quendo::app
