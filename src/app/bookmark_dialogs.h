// The bookmark commands: register or rename the current position's bookmark, jump to one,
// and the edit dialog that deletes (and in book editing reorders) them. In book editing they
// work on the book's table instead of the record's.
#pragma once

#include <functional>
#include <string>

class QDialog;

namespace quendo::app {

// The name the register dialog proposes: the current bookmark, "開始局面" at move 0, else
// "第%d手、" with the mover's mark and the move.
std::string bookmark_default_name();

void register_bookmark();
void go_to_bookmark();
void edit_bookmarks();

void install_bookmark_commands();

// Called with each bookmark dialog before it runs (its object name says which), so that
// tests can fill it as a person would; the recording backend does not show dialogs.
extern std::function<void(QDialog&)> bookmark_dialog_filler;

}  // namespace quendo::app
