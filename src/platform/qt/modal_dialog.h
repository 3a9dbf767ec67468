// How every modal dialog of the program runs: shown to the person, or, with a backend that
// runs without one, answered from the backend's script without being shown.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

namespace quendo::platform {

// Runs a dialog modally with the modal flag set. A backend that runs without a person
// answers from its script instead (the dialog is then not shown); name identifies the
// dialog there.
int run_modal(QDialog& dialog, const std::string& name);
// Called with each dialog that the script answers, before its answer counts: a test sets the
// dialog's controls here as a person would, and a scripted OK then meets the dialog's own
// checks. Empty in the program.
extern std::function<void(QDialog& dialog, const std::string& name)> scripted_dialog_filler;

}  // namespace quendo::platform
