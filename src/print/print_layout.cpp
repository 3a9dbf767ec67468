#include "print/print_layout.h"

#include "platform/platform.h"

namespace quendo {

int print_page_choice = 0;
PrintLayout print_layout;

namespace {
bool font_error_reported = false;
}

int mm_to_page_units(int mm) {
    return static_cast<int>(mm * 39.37007874015748);
}

int tenth_mm_to_page_units(int tenths) {
    return static_cast<int>(tenths * 3.937007874015748);
}

PrintLayout compute_print_layout(const platform::PrintTextMetrics& metrics, bool preview) {
    PrintLayout l;
    l.preview_offset = preview ? 20 : 0;
    l.char_height = static_cast<std::int16_t>(metrics.height);
    l.full_width = static_cast<std::int16_t>(2 * metrics.average_width);
    l.line_advance = static_cast<std::int16_t>(static_cast<int>(
        metrics.height + metrics.external_leading + print_line_spacing * 3.937007874015748));
    l.left = mm_to_page_units(print_left_margin);
    l.board_left = l.left + 5 * (l.full_width + 5);
    l.square_width = l.full_width + 50;
    l.square_height = l.char_height + 50;
    l.first_line = static_cast<int>(print_top_margin * 39.37007874015748 + l.preview_offset);
    return l;
}

platform::PrintFont print_font_of(const font_setting& setting, bool upside_down) {
    platform::PrintFont font;
    font.face = setting.face;
    font.height = setting.height;
    font.weight = setting.weight;
    font.italic = setting.italic != 0;
    font.upside_down = upside_down;
    return font;
}

bool select_page_font(platform::PrintSurface& surface, const platform::PrintFont& font) {
    if (surface.select_font(font)) return true;
    if (!font_error_reported) {
        font_error_reported = true;
        platform::show_error("フォントエラー");
    }
    return false;
}

bool select_print_font(platform::PrintSurface& surface, bool upside_down) {
    return select_page_font(surface, print_font_of(print_font, upside_down));
}

void reset_font_error_report() {
    font_error_reported = false;
}

}  // namespace quendo
