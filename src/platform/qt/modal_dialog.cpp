/*
 * Runs a dialog to its result, taking a scripted answer before showing anything.
 */
#include "platform/qt/modal_dialog.h"

#include <optional>

#include "platform/platform.h"

namespace quendo::platform {

std::function<void(QDialog& dialog, const std::string& name)> scripted_dialog_filler;

int run_modal(QDialog& dialog, const std::string& name) {
    if (std::optional<int> scripted = scripted_dialog(name)) {
        if (scripted_dialog_filler) scripted_dialog_filler(dialog, name);
        return *scripted == 1 ? QDialog::Accepted : QDialog::Rejected;
    }
    // Restoring the old value, not 0, keeps the flag set when a dialog opened from another dialog
    // closes first.
    const int saved = modal_dialog_open;
    modal_dialog_open = 1;
    int result = dialog.exec();
    modal_dialog_open = saved;
    return result;
}

}  // namespace quendo::platform
