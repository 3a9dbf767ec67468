// Whole-file reading and atomic writing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// One entry of a folder. Folder and file follow a link to what it names.
struct FolderEntry {
    std::string name;
    bool is_folder = false;
    bool is_file = false;  // a regular file
    bool is_link = false;
};
// The entries of a folder ("." and ".." left out), in the order the file system gives them.
// False when the folder could not be read to its end; out then holds what was read before.
bool list_folder(const std::string& folder, std::vector<FolderEntry>& out);

}  // namespace quendo::files
