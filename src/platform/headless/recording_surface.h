// The recording backend's drawing surface: plain pixels for rectangles, lines and images,
// and a list of the texts drawn (texts leave the pixels alone, since no font is at hand).
#pragma once

#include <string>
#include <vector>

#include "platform/surface.h"

namespace quendo::platform {

struct DrawnText {
    int x;
    int y;
    std::string text;
    FontSpec font;
    Colour colour;
};

class RecordingSurface : public Surface {
  public:
    RecordingSurface(int width, int height);

    int width() const override { return pixels_.width; }
    int height() const override { return pixels_.height; }
    void fill_rect(int x, int y, int w, int h, Colour colour) override;
    void frame_rect(int x, int y, int w, int h, Colour colour) override;
    void draw_line(int x1, int y1, int x2, int y2, Colour colour) override;
    void draw_text(int x, int y, const std::string& utf8, const FontSpec& font,
                   Colour colour) override;
    // Half the font height per CP932 byte: the width of a fixed-pitch font.
    int text_width(const std::string& utf8, const FontSpec& font) override;
    void draw_image(const Image& image, int src_x, int src_y, int w, int h, int dst_x,
                    int dst_y) override;
    Image snapshot() const override { return pixels_; }
    bool save_png(const std::string& path) const override;

    const std::vector<DrawnText>& texts() const { return texts_; }

  private:
    void plot(int x, int y, Colour colour);
    Image pixels_;
    std::vector<DrawnText> texts_;
};

}  // namespace quendo::platform
