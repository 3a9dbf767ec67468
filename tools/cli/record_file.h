// The --file option of the position subcommands: starts from the position at the end of a
// record's main line.
#pragma once

#include <string>

#include "command.h"

namespace quendo::cli {

// When the arguments hold --file FILE: reads the record (by its extension) and steps ply 0
// to the end of its main line. True when there was no --file or the record was read; false
// with the program's error text otherwise.
bool set_up_from_record_file(const Args& args, std::string& error);

}  // namespace quendo::cli
