// The surface printed pages are drawn on: a printer, a PDF file, the print preview on the
// main view, or the recording surface of the tests. The renderer lays pages out in page
// units, thousandths of an inch measured from the page's top-left corner with d growing
// downwards; only the page frame and the clip rectangle are given in the device's own units.
#pragma once

#include <optional>
#include <string>

namespace quendo::platform {

// A font as the print settings hold it: the stored face (a leading "@" asks for vertical
// writing), the height in page units (negative: the character height, positive: the cell
// height), the weight (0 default, 400 normal, 700 bold, 900 heavy) and the italic flag.
// upside_down turns the text by 180 degrees; vertical text runs down a column.
struct PrintFont {
    std::string face;
    int height = -160;
    int weight = 0;
    bool italic = false;
    bool upside_down = false;
    bool vertical = false;
};

// The selected font's metrics in page units: the cell height, the external leading (the
// gap a font asks for between lines) and the average width of a half-width character.
struct PrintTextMetrics {
    int height = 0;
    int external_leading = 0;
    int average_width = 0;
};

class PrintSurface {
  public:
    virtual ~PrintSurface() = default;

    // Selects a font for the following texts; false when it cannot be made (the surface
    // keeps the font it had).
    virtual bool select_font(const PrintFont& font) = 0;
    virtual PrintTextMetrics text_metrics() = 0;
    // The advance of a text in the selected font, in page units.
    virtual int text_width(const std::string& utf8) = 0;
    // Draws a text in the selected font. Where (x, d) lies on its cell:
    //   horizontal, upright:       the top-left corner; the text runs to the right;
    //   horizontal, upside down:   the (turned) top-left corner; the text runs to the left
    //                              and its cell lies above d;
    //   vertical, upright:         the column's top-right corner; the text runs downwards;
    //   vertical, upside down:     the (turned) column's bottom-left corner; the text runs
    //                              upwards.
    virtual void draw_text(int x, int d, const std::string& utf8) = 0;
    // White text on an opaque black cell (the inverted last move), or back to black text on
    // a transparent background.
    virtual void set_inverted_text(bool on) = 0;
    // A solid black line of the given width, both ends in page units.
    virtual void draw_line(int x1, int d1, int x2, int d2, int width) = 0;

    // Device units: the frame drawn round the page in print preview, and the clip rectangle
    // (both corners inside) that cuts off everything beyond the page.
    virtual void frame_page(int left, int top, int right, int bottom) = 0;
    virtual void set_clip(int left, int top, int right, int bottom) = 0;
    virtual void restore_clip() = 0;
};

// The default printer: its name and its physical page size in millimetres.
struct PrinterInfo {
    std::string name;
    int page_width_mm = 210;
    int page_height_mm = 297;
};

// Where the print code asks for the default printer. The program installs the desktop's
// printers; tests install a scripted one. Without anything installed there is no printer.
class PrinterSource {
  public:
    virtual ~PrinterSource() = default;
    virtual std::optional<PrinterInfo> default_printer() = 0;
};

void set_printer_source(PrinterSource* source);
// The installed source's default printer; nullopt without a source or a printer.
std::optional<PrinterInfo> default_printer();

}  // namespace quendo::platform
