#include "program/shell_hooks.h"

namespace quendo {

ShellHooks shell_hooks;

bool replay_is_running() {
    return shell_hooks.replay_running && shell_hooks.replay_running();
}

void notify_position_changed() {
    // A listener may add another one (a window created late); index, do not iterate.
    for (std::size_t i = 0; i < shell_hooks.position_listeners.size(); ++i)
        if (shell_hooks.position_listeners[i]) shell_hooks.position_listeners[i]();
}

}  // namespace quendo
