// Autosave: after each game move the record is written to "autosave.kif" in the settings
// folder (the program folder may be read-only), so a crash or a power cut loses at most one
// move. The record stays unsaved as far as the title and the save question are concerned.
#pragma once

#include <string>

namespace quendo {

// The autosave file's path.
std::string autosave_path();
// 0 written or nothing to do (autosave off, CD mode); -1 the file could not be written.
int kifu_autosave();

}  // namespace quendo
