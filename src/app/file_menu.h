// The file menu's record commands and the information commands, hooked into the shell.
#pragma once

namespace quendo::app {

class CMainFrame;

// Installs the handlers of open, next and previous file, open mate problem, save, save as
// and the information commands, and the file commands' hooks of the shell.
void install_file_menu_commands(CMainFrame* frame);

}  // namespace quendo::app
