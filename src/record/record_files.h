// Reading and writing record files by their extension, as the file commands do, and the
// program's messages for a failed reading.
#pragma once

#include <string>

namespace quendo {

// Reads a record or board file chosen by its extension: csa through the CSA reader; kif,
// ki2, bod, txt, rsk, mal, ma2 and names without extension through the KIF/KI2 reader.
// Their results (0, -1, -4, -2, 1); -3 for another extension (nothing changed).
int kifu_read_any(const std::string& path);
// The message for a result of kifu_read_any other than 0.
std::string kifu_read_message(int result, const std::string& path);
// Writes the record by the extension of the path (kif or ki2): 0 written, 1 the file could
// not be written, -3 another extension.
int kifu_write_any(const std::string& path);
// The lower-case extension of a path, without its dot ("" when it has none).
std::string file_extension(const std::string& path);

}  // namespace quendo
