/*
 * Turns drawing calls into lists in call order, storing each text with the font and inversion in
 * force at that moment, so select_font and set_inverted_text must precede the draw_text they are
 * meant for.
 */
#include "platform/headless/recording_print_surface.h"

#include <algorithm>
#include <cstdlib>

#include "platform/codec.h"

namespace quendo::platform {

bool RecordingPrintSurface::select_font(const PrintFont& font) {
    // A refused face leaves font_ as it was, so later texts and measures still use the previous
    // font.
    if (std::find(failing_faces.begin(), failing_faces.end(), font.face) != failing_faces.end())
        return false;
    font_ = font;
    return true;
}

PrintTextMetrics RecordingPrintSurface::text_metrics() {
    // The sign of the height is dropped: the initial -160 gives 160, 10 and 80.
    const int h = std::abs(font_.height);
    return {h, h / 16, h / 2};
}

int RecordingPrintSurface::text_width(const std::string& utf8) {
    return static_cast<int>(codec::cp932_width(utf8)) * (std::abs(font_.height) / 2);
}

void RecordingPrintSurface::draw_text(int x, int d, const std::string& utf8) {
    texts_.push_back({x, d, utf8, font_, inverted_});
}

void RecordingPrintSurface::draw_line(int x1, int d1, int x2, int d2, int width) {
    lines_.push_back({x1, d1, x2, d2, width});
}

void RecordingPrintSurface::frame_page(int left, int top, int right, int bottom) {
    frames_.push_back({left, top, right, bottom});
}

void RecordingPrintSurface::set_clip(int left, int top, int right, int bottom) {
    clip_ = RecordedRect{left, top, right, bottom};
    clips_.push_back(*clip_);
}

std::string RecordingPrintSurface::joined_texts() const {
    std::string out;
    for (const auto& t : texts_) {
        if (!out.empty()) out += "|";
        out += t.text;
    }
    return out;
}

// The pointer goes into texts_, so a later draw_text may leave it dangling.
const RecordedPrintText* RecordingPrintSurface::find(const std::string& text) const {
    for (const auto& t : texts_)
        if (t.text == text) return &t;
    return nullptr;
}

}  // namespace quendo::platform
