// Routing of the main window's commands: every menu item, toolbar button and key reaches
// run_command, which asks the command's enable rule first and then calls the handler that
// the subsystem concerned has installed.
#pragma once

#include <functional>
#include <string>

#include "shell/command_rules.h"

namespace quendo::app {

using CommandHandler = std::function<void()>;

void set_command_handler(int id, CommandHandler handler);
bool has_command_handler(int id);
// The handler installed for the command (empty when none), for a subsystem that takes the
// command over in its own mode and passes it on otherwise.
CommandHandler command_handler(int id);
// Forgets every handler (when the application object that installed them ends).
void clear_command_handlers();

// The state the enable rules read, gathered from the process-wide values.
CommandState current_command_state();
// The rule of one command for the current state.
CommandUi command_ui(int id);

// Runs the command when its rule allows it. False when it was refused (or has no handler).
bool run_command(int id);

// The menu text of a command without its key hint and mnemonic, for messages.
std::string command_name(int id);

}  // namespace quendo::app
