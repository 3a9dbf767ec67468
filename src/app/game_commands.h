// The game commands of the main view and the window's side of the game flow: the running
// clock on the information panel, the greyed menus and the wait cursor while the computer
// thinks, and the save dialog of a named record at the end of a game.
#pragma once

namespace quendo::app {

void install_game_commands();

}  // namespace quendo::app
