// The replay's commands, keys and shell hooks in the program: the game menu's replay items,
// the replay toolbar, the view's replay keys, the control dialog, the piece sound.
#pragma once

namespace quendo::app {

class CMainFrame;

void install_replay_commands(CMainFrame* frame);

// A key of the view in normal or replay mode (key codes as board_mouse.h gives them):
// true when the replay took it.
bool replay_key_down(int key, bool shift, bool ctrl);
void replay_key_up(int key);

}  // namespace quendo::app
