// A print surface for tests: fixed metrics and a list of everything drawn, in page units.
// A font of height H has the cell height |H|, the external leading |H| / 16 and the average
// width |H| / 2, so a full-width character is |H| wide and a text is as wide as its CP932
// bytes times |H| / 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print_surface.h"

namespace quendo::platform {

struct RecordedPrintText {
    int x = 0;
    int d = 0;
    std::string text;
    PrintFont font;
    bool inverted = false;
};

struct RecordedPrintLine {
    int x1, d1, x2, d2, width;
};

struct RecordedRect {
    int left, top, right, bottom;
};

class RecordingPrintSurface : public PrintSurface {
  public:
    bool select_font(const PrintFont& font) override;
    PrintTextMetrics text_metrics() override;
    int text_width(const std::string& utf8) override;
    void draw_text(int x, int d, const std::string& utf8) override;
    void set_inverted_text(bool on) override { inverted_ = on; }
    void draw_line(int x1, int d1, int x2, int d2, int width) override;
    void frame_page(int left, int top, int right, int bottom) override;
    void set_clip(int left, int top, int right, int bottom) override;
    void restore_clip() override { clip_.reset(); }

    // Faces for which select_font fails (to try the font error).
    std::vector<std::string> failing_faces;

    const std::vector<RecordedPrintText>& texts() const { return texts_; }
    const std::vector<RecordedPrintLine>& lines() const { return lines_; }
    const std::vector<RecordedRect>& frames() const { return frames_; }
    const std::vector<RecordedRect>& clips() const { return clips_; }
    bool clip_active() const { return clip_.has_value(); }
    // The texts drawn, in order, joined by "|".
    std::string joined_texts() const;
    // The first text equal to the given one, or null.
    const RecordedPrintText* find(const std::string& text) const;

  private:
    PrintFont font_{"", -160, 0, false, false, false};
    bool inverted_ = false;
    std::vector<RecordedPrintText> texts_;
    std::vector<RecordedPrintLine> lines_;
    std::vector<RecordedRect> frames_;
    std::vector<RecordedRect> clips_;
    std::optional<RecordedRect> clip_;
};

// A printer source that answers with the printer it holds (none by default).
class ScriptedPrinterSource : public PrinterSource {
  public:
    std::optional<PrinterInfo> printer;
    std::optional<PrinterInfo> default_printer() override { return printer; }
};

}  // namespace quendo::platform
