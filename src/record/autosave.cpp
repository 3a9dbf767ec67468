#include "record/autosave.h"

#include "program/shell_state.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo {

std::string autosave_path() {
    return settings_folder + "autosave.kif";
}

int kifu_autosave() {
    if (!autosave_enabled || cd_mode || kifu_pool.empty()) return 0;
    // The writer marks the record saved; an autosave is not a save the user made.
    const int modified = kifu_modified_count;
    int r = kifu_write_kif(autosave_path());
    kifu_modified_count = modified;
    return r == 0 ? 0 : -1;
}

}  // namespace quendo
