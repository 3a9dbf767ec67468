// Helpers shared by the files of the file commands.
#pragma once

#include <string>

namespace quendo::file_commands_detail {

// The folder part of a path with its trailing '/', and the file name.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);
std::string with_slash(const std::string& folder);
void set_document_modified(bool modified);
// Board, comments, information panel, record and branch windows drawn anew.
void redraw_record();
// Steps the game position to the last move of the current line.
void go_to_last_move();
// Whether the main line ends with an interrupted game (中断), so it can be resumed.
bool main_line_ends_interrupted();

}  // namespace quendo::file_commands_detail
