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
// The user's home folder, without a trailing slash: $HOME when it is an absolute path, else the
// home the password database gives the user (cron and `env -i` start programs without HOME);
// empty when neither names one. Never a shared folder in its place: a folder such as /tmp
// standing for a missing home would let any local user make the user's folders first.
std::string home_folder();
// The folder of the user's settings, without a trailing slash: $XDG_CONFIG_HOME when it is an
// absolute path, else ".config" in the home folder; empty when there is no home.
std::string config_folder();

}  // namespace quendo::files
