// The main window's menu bar as a table: every menu item with its command id and text.
#pragma once

#include <vector>

namespace quendo {

// level 0: a menu of the bar; 1: an item of that menu; 2: an item of the submenu above it.
// id kSubmenu opens a submenu (text = its title), kSeparator is a line, kRecentFiles is
// the place of the recent-file list.
struct MenuEntry {
    int level;
    int id;
    const char* text;
};
constexpr int kSeparator = 0;
constexpr int kSubmenu = -1;
constexpr int kRecentFiles = -2;

const std::vector<MenuEntry>& main_menu_table();

// Commands that have a key but no menu item of their own.
struct Accelerator {
    int id;
    const char* keys;  // in QKeySequence's portable form
};
const std::vector<Accelerator>& accelerator_table();

}  // namespace quendo
