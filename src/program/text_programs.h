// Handing a text file (a record, a candidate list, a report) to another program: the editor
// setting when it names a program of this system, the desktop's default application for the
// file's type otherwise or when the editor cannot be started.
#pragma once

#include <string>

namespace quendo {

// Whether a program setting names a program of another system ("notepad.exe",
// "C:\Windows\notepad.exe"), as environment files brought over from there do.
bool is_foreign_program_name(const std::string& program);

// The editor setting as a program to start here, or "" when it is unset or foreign. A bare
// name is looked for on the search path.
std::string usable_editor();

enum class text_open_order {
    editor_first,   // a record opened for editing
    desktop_first,  // lists and reports, which the desktop shows by their type
};

// False when nothing took the file (it is missing, or neither program opened it).
bool open_text_file(const std::string& path, text_open_order order);

// The second line of a failure message: the reason, and what to set and where.
std::string text_open_failure_hint(const std::string& path);

}  // namespace quendo
