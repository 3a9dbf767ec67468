// What a path names on the file system, beside the reading and writing of files.h.
#pragma once

#include <string>

namespace quendo::files {

// True for a regular file, or a link to one.
bool is_regular_file(const std::string& path);
// The absolute path with every link, "." and ".." resolved; empty when the path does not
// exist or cannot be resolved.
std::string canonical_path(const std::string& path);
// The process's current folder; empty when it cannot be told.
std::string current_folder();

}  // namespace quendo::files
