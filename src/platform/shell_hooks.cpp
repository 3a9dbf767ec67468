/*
 * Holds the program's shared shell callbacks; with no replay hook set, no replay counts as
 * running.
 */
#include "platform/shell_hooks.h"

namespace quendo {

ShellHooks shell_hooks;

bool replay_is_running() {
    return shell_hooks.replay_running && shell_hooks.replay_running();
}

}  // namespace quendo
