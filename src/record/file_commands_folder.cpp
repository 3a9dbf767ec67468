// The folder picker behind every "参照" button that asks for a folder.
#include "record/file_commands.h"

namespace quendo {

int select_folder(std::string& folder) {
    std::string chosen;
    if (!platform::ask_folder("フォルダの指定", folder, chosen)) return -1;
    // A folder is kept with its trailing '/', as every folder of the program is.
    if (!chosen.empty() && chosen.back() != '/') chosen += '/';
    folder = chosen;
    return 0;
}

}  // namespace quendo
