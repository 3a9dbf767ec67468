// Print preview, application mode 8: the main view shows the chosen page as it will be
// printed, while the commands that would change the game wait. Entering saves the mode and
// the record window's display; leaving puts both back. The user interface installs the
// hooks that grey its menus and show or hide its windows.
#pragma once

#include <functional>

#include "platform/print_surface.h"
#include "program/shell_state.h"

namespace quendo {

// The mode before the preview began, and whether the record window was shown.
extern shell_mode preview_saved_mode;
extern int preview_saved_record_window;

struct PreviewHooks {
    // Greys (true) or enables again the menus that change the game: 対局, 盤面編集, 定跡
    // and, in 表示, 思考, 色の設定 and フォントの設定.
    std::function<void(bool greyed)> grey_menus;
    // Shows the record window (scrolled back to its top) or hides it.
    std::function<void(bool shown)> show_record_window;
    std::function<void()> hide_comment_edit;
    std::function<void(bool shown)> show_book_window;
    std::function<void()> repaint;
};
extern PreviewHooks preview_hooks;

// Enters the preview; false when it cannot (a replay that refuses to close). Without a
// printer the page of a PDF file (A4) is previewed: a PDF file is then the printer.
bool begin_preview();
void end_preview();

// The previewed page in device units of the view (hundredths of an inch): the default
// printer's page, A4 without a printer.
struct PreviewPage {
    int width = 0;
    int height = 0;
};
PreviewPage preview_page();
// Draws the previewed page (framed, 20 units down) on the view's surface, at the size
// looked up when the preview opened.
void draw_preview_page(platform::PrintSurface& surface);

}  // namespace quendo
