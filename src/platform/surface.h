// Off-screen drawing: an image in memory and a surface the view and the print code draw
// into. The Qt backend draws with the desktop's fonts; the recording backend keeps plain
// pixels and records every text it is asked to draw. Either can be saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo::platform {

// 0xAARRGGBB. Opaque colours have alpha 0xFF.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<Colour>(r & 0xFF) << 16) |
           (static_cast<Colour>(g & 0xFF) << 8) | static_cast<Colour>(b & 0xFF);
}
constexpr int red_of(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int green_of(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blue_of(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int alpha_of(Colour c) {
    return static_cast<int>(c >> 24);
}

// A picture in memory, row by row from the top. Pixels with alpha 0 are transparent when
// the image is drawn.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Image() = default;
    Image(int w, int h, Colour fill = rgb(0, 0, 0))
        : width(w), height(h), pixels(static_cast<std::size_t>(w > 0 && h > 0 ? w * h : 0), fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    void set(int x, int y, Colour c) { pixels[static_cast<std::size_t>(y * width + x)] = c; }
};

// A font as the settings store it: the face name as written (mapped to an installed
// family through the font substitution table), the height in pixels, the weight (400
// normal, 700 bold) and the italic flag.
struct FontSpec {
    std::string face;
    int height = 12;
    int weight = 400;
    bool italic = false;
};

class Surface {
  public:
    virtual ~Surface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void fill_rect(int x, int y, int w, int h, Colour colour) = 0;
    // A one-pixel outline of the rectangle's border pixels.
    virtual void frame_rect(int x, int y, int w, int h, Colour colour) = 0;
    // Both end points are drawn.
    virtual void draw_line(int x1, int y1, int x2, int y2, Colour colour) = 0;
    // Text with its cell's top-left corner at (x, y), on a transparent background.
    virtual void draw_text(int x, int y, const std::string& utf8, const FontSpec& font,
                           Colour colour) = 0;
    virtual int text_width(const std::string& utf8, const FontSpec& font) = 0;
    // Copies a part of an image; transparent pixels leave the surface as it was.
    virtual void draw_image(const Image& image, int src_x, int src_y, int w, int h, int dst_x,
                            int dst_y) = 0;
    // The surface's pixels as an image (for tests, the clipboard and printing).
    virtual Image snapshot() const = 0;
    // Writes the surface as a PNG file; false (and the old file kept) on failure.
    virtual bool save_png(const std::string& path) const = 0;
};

// Encodes an image as PNG (8-bit RGBA, stored deflate blocks): no library needed, so the
// headless backend can save what it drew.
std::string encode_png(const Image& image);

}  // namespace quendo::platform
