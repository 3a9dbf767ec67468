// A canonical text form of the whole record, independent of the file format it came from:
// header fields, names, handicap, start position, then one line per node in depth-first
// order (move number, variation path, CSA move text, seconds, comment, bookmark) and the
// result of the main line. Tests and the driver compare records through it.
#pragma once

#include <string>

namespace quendo {

std::string record_dump();
// The main line as CSA move texts, one a line (",T<seconds>" when the record has times),
// then the result word when there is one.
std::string record_main_line_csa();

}  // namespace quendo
