// Pictures of the main window, its menus and the small dialogs, for looking at the user
// interface without running it by hand (scripts/screenshots).
#pragma once

#include <string>

namespace quendo::app {

class CMainFrame;

// Writes main.png, menu-N.png for each menu of the bar, and one PNG per small dialog into
// the folder. False when a file could not be written.
bool take_screenshots(CMainFrame* frame, const std::string& folder);

}  // namespace quendo::app
