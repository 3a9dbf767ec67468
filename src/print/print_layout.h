// The layout every printed page shares: page units, the print font and the positions that
// derive from its metrics (left margin, board edge, square size, line advance, first line),
// and which of the two pages is printed.
#pragma once

#include <cstdint>

#include "platform/print_surface.h"
#include "settings/settings.h"

namespace quendo {

// 0 the board page, 1 the record page. Each print and preview command sets it before it
// draws; the preview keeps it while it is open.
extern int print_page_choice;

struct PrintLayout {
    int preview_offset = 0;  // 20 in preview, 0 when printing
    // The print font's cell height, twice its average width (a full-width character) and
    // the distance between lines; held as 16-bit values like the other page positions.
    std::int16_t char_height = 0;
    std::int16_t full_width = 0;
    std::int16_t line_advance = 0;
    int left = 0;        // L, the left margin
    int board_left = 0;  // B, the board's left edge: L + 5 × (w + 5)
    int square_width = 0;
    int square_height = 0;
    int first_line = 0;  // d of the first line
};

// The layout of the render under way.
extern PrintLayout print_layout;

// Millimetres and tenths of a millimetre to page units (thousandths of an inch), truncated.
int mm_to_page_units(int mm);
int tenth_mm_to_page_units(int tenths);

// The layout for the print font's metrics and the margin and spacing settings.
PrintLayout compute_print_layout(const platform::PrintTextMetrics& metrics, bool preview);

// A stored font as the surface takes it.
platform::PrintFont print_font_of(const font_setting& setting, bool upside_down = false);

// Selects a font on the surface. A font that cannot be made is reported ("フォントエラー")
// once per page, and drawing goes on with the font the surface had.
bool select_page_font(platform::PrintSurface& surface, const platform::PrintFont& font);
// The print font (印刷フォント), upright or turned.
bool select_print_font(platform::PrintSurface& surface, bool upside_down = false);
// A new page: the font error may be reported again.
void reset_font_error_report();

}  // namespace quendo
