// The window's side of the engine in play: the hint command with its level dialog, and the
// think button that becomes the stop button while the computer or the hint thinks.
#pragma once

class QWidget;

namespace quendo::app {

// CHintLevelDlg: the hint level "１" to "８"; the chosen index (0..7), or -1 on Cancel.
int AskHintLevel(QWidget* parent, int level);

// Installs the engine into the game's doors and the hint command.
void install_engine_commands();

}  // namespace quendo::app
