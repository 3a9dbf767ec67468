/*
 * Draws shapes and images into an in-memory picture that starts white, while texts only join a
 * list with their position, font and colour. Rectangles, lines and image copies all end in plot,
 * which drops pixels outside the picture, so callers may draw partly or wholly off it. A saved
 * picture therefore shows no text.
 */
#include "platform/headless/recording_surface.h"

#include <cstdlib>

#include "platform/codec.h"
#include "platform/files.h"

namespace quendo::platform {

// A negative size becomes 0, which leaves plot no pixel to accept.
RecordingSurface::RecordingSurface(int width, int height)
    : pixels_(width > 0 ? width : 0, height > 0 ? height : 0, rgb(255, 255, 255)) {}

void RecordingSurface::plot(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return;
    pixels_.set(x, y, colour);
}

void RecordingSurface::fill_rect(int x, int y, int w, int h, Colour colour) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) plot(xx, yy, colour);
}

void RecordingSurface::frame_rect(int x, int y, int w, int h, Colour colour) {
    // Without this, a width of 0 would put the right edge at x - 1, left of the rectangle.
    if (w <= 0 || h <= 0) return;
    draw_line(x, y, x + w - 1, y, colour);
    draw_line(x, y + h - 1, x + w - 1, y + h - 1, colour);
    draw_line(x, y, x, y + h - 1, colour);
    draw_line(x + w - 1, y, x + w - 1, y + h - 1, colour);
}

void RecordingSurface::draw_line(int x1, int y1, int x2, int y2, Colour colour) {
    // Bresenham, both end points included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use the error from before the step, so one pass may move in x and in y: from
        // (0,0) to (2,1) it plots (0,0), (1,1) and (2,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void RecordingSurface::draw_text(int x, int y, const std::string& utf8, const FontSpec& font,
                                 Colour colour) {
    texts_.push_back({x, y, utf8, font, colour});
}

int RecordingSurface::text_width(const std::string& utf8, const FontSpec& font) {
    return static_cast<int>(codec::cp932_width(utf8)) * (font.height / 2);
}

void RecordingSurface::draw_image(const Image& image, int src_x, int src_y, int w, int h, int dst_x,
                                  int dst_y) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = src_x + x, sy = src_y + y;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
            Colour c = image.at(sx, sy);
            // Fully transparent pixels leave the target alone; others overwrite it, with no
            // blending.
            if (alpha_of(c) == 0) continue;
            plot(dst_x + x, dst_y + y, c);
        }
    }
}

bool RecordingSurface::save_png(const std::string& path) const {
    return files::write_atomic(path, encode_png(pixels_));
}

}  // namespace quendo::platform
