/*
 * Switches the application in and out of the preview mode and draws the page shown in it. Entering
 * keeps what leaving needs, fixes the page size, and then adjusts menus and windows through the
 * hooks; leaving undoes those steps from the kept values. Both look at the current mode first, so
 * a repeated call changes nothing.
 */
#include "print/print_preview.h"

#include "platform/platform.h"
#include "print/page_template.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "settings/settings.h"

namespace quendo {

shell_mode preview_saved_mode = shell_mode::normal;
int preview_saved_record_window = 0;
PreviewHooks preview_hooks;

namespace {
// The page of the open preview, looked up once as it opens rather than at every repaint.
PreviewPage shown_page;
constexpr shell_mode preview_mode = shell_mode::print_preview;
constexpr shell_mode book_editing_mode = shell_mode::book_editing;
constexpr shell_mode replay_mode = shell_mode::replay;

template <typename Hook, typename... Args>
void call(const Hook& hook, Args... args) {
    // A hook that is not installed is skipped, because calling an empty std::function throws.
    if (hook) hook(args...);
}
}  // namespace

bool begin_preview() {
    if (app_mode == preview_mode) return true;
    // The replay has to close first: a refusal then leaves mode, windows and saved values
    // untouched, and the mode saved below is the one that closing left.
    if (app_mode == replay_mode && shell_hooks.close_replay && shell_hooks.close_replay() != 0)
        return false;
    shown_page = preview_page();
    preview_saved_record_window = record_window_shown;
    preview_saved_mode = app_mode;
    app_mode = preview_mode;
    update_frame_title();
    call(preview_hooks.grey_menus, true);
    call(preview_hooks.show_record_window, false);
    call(preview_hooks.hide_comment_edit);
    if (preview_saved_mode == book_editing_mode) call(preview_hooks.show_book_window, false);
    call(preview_hooks.repaint);
    return true;
}

void end_preview() {
    if (app_mode != preview_mode) return;
    // A saved value of print_preview would keep the program in the preview, so normal mode takes
    // its place.
    app_mode = preview_saved_mode == preview_mode ? shell_mode::normal : preview_saved_mode;
    update_frame_title();
    call(preview_hooks.grey_menus, false);
    if (preview_saved_record_window) call(preview_hooks.show_record_window, true);
    if (preview_saved_mode == book_editing_mode) call(preview_hooks.show_book_window, true);
    call(preview_hooks.repaint);
}

PreviewPage preview_page() {
    platform::PrinterInfo page;  // A4, the page of a PDF file
    if (auto printer = platform::default_printer()) page = *printer;
    // Millimetres become hundredths of an inch (100 / 25.4) with the fraction dropped: 210 mm
    // gives 826 and 297 mm gives 1169.
    return {static_cast<int>(page.page_width_mm * 3.937007874015748),
            static_cast<int>(page.page_height_mm * 3.937007874015748)};
}

void draw_preview_page(platform::PrintSurface& surface) {
    if (shown_page.width <= 0) shown_page = preview_page();
    render_print_page(surface, shown_page.width, shown_page.height, false);
}

}  // namespace quendo
