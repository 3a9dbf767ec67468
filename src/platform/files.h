// Whole-file reading and atomic writing.
#pragma once

#include <string>
#include <string_view>

namespace quendo::files {

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. On any failure the old file stays whole, the temporary is
// removed, false is returned and *error (when given) says why in the program's words.
bool write_atomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file. Returns false when it cannot be opened or read.
bool read_all(const std::string& path, std::string& out);

bool exists(const std::string& path);
bool is_directory(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool make_directories(const std::string& path);

}  // namespace quendo::files
