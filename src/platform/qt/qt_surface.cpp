// The drawing surface of the Qt backends: a QImage drawn with QPainter, text in the
// installed family that the font substitution table gives for the stored face.
#include <algorithm>
#include <cstdlib>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/files.h"
#include "platform/font_substitution.h"
#include "platform/qt/qt_services.h"

namespace quendo::platform {

namespace {
// Negative and positive heights give the same size, and 0 becomes 1 because QFont rejects smaller
// sizes. Weights are held to 100 to 900, so 0 becomes 100.
QFont to_qfont(const FontSpec& font_spec) {
    QFont font(QString::fromStdString(font_family_for(font_spec.face)));
    font.setPixelSize(std::max(1, std::abs(font_spec.height)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(font_spec.weight, 100, 900)));
    font.setItalic(font_spec.italic);
    return font;
}

// Colour has QRgb's bit layout; fromRgba keeps the alpha, which the QColor constructor taking a
// QRgb would ignore.
QColor to_qcolor(Colour c) {
    return QColor::fromRgba(c);
}

// Pixels live in one QImage. Each drawing call opens its own QPainter and closes it on return, so
// no pen or font carries over and a snapshot sees finished drawing.
class QtSurface : public Surface {
  public:
    // A QImage with a zero side is null and cannot be painted on, so a request for 0 by 0 yields 1
    // by 1.
    QtSurface(int w, int h) : image_(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32) {
        image_.fill(Qt::white);
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void fill_rect(int x, int y, int w, int h, Colour colour) override {
        QPainter p(&image_);
        p.fillRect(x, y, w, h, to_qcolor(colour));
    }
    void frame_rect(int x, int y, int w, int h, Colour colour) override {
        if (w <= 0 || h <= 0) return;
        QPainter p(&image_);
        p.setPen(to_qcolor(colour));
        // A one-pixel pen makes drawRect cover one column and row more than its size: x 10 and w 5
        // are passed as width 4 and colour columns 10 to 14.
        p.drawRect(x, y, w - 1, h - 1);
    }
    void draw_line(int x1, int y1, int x2, int y2, Colour colour) override {
        QPainter p(&image_);
        p.setPen(to_qcolor(colour));
        p.drawLine(x1, y1, x2, y2);
    }
    void draw_text(int x, int y, const std::string& utf8, const FontSpec& font,
                   Colour colour) override {
        QPainter p(&image_);
        QFont f = to_qfont(font);
        p.setFont(f);
        p.setPen(to_qcolor(colour));
        // The caller gives the cell's top, drawText wants the baseline; the ascent is the
        // difference.
        p.drawText(x, y + QFontMetrics(f).ascent(), QString::fromStdString(utf8));
    }
    int text_width(const std::string& utf8, const FontSpec& font) override {
        return QFontMetrics(to_qfont(font)).horizontalAdvance(QString::fromStdString(utf8));
    }
    void draw_image(const Image& image, int src_x, int src_y, int w, int h, int dst_x,
                    int dst_y) override {
        if (image.empty()) return;
        // Wraps the caller's pixels without copying, at four bytes a pixel with no row padding;
        // src must not outlive image.
        QImage src(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                   image.width * 4, QImage::Format_ARGB32);
        QPainter p(&image_);
        p.drawImage(QPoint(dst_x, dst_y), src, QRect(src_x, src_y, w, h));
    }
    Image snapshot() const override {
        Image out(image_.width(), image_.height());
        for (int y = 0; y < image_.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int x = 0; x < image_.width(); ++x) out.set(x, y, line[x]);
        }
        return out;
    }
    bool save_png(const std::string& path) const override {
        // Goes through snapshot and encode_png, so saving does not depend on Qt's image plugins.
        return files::write_atomic(path, encode_png(snapshot()));
    }

  private:
    QImage image_;
};
}  // namespace

std::unique_ptr<Surface> make_qt_surface(int width, int height) {
    return std::make_unique<QtSurface>(width, height);
}

}  // namespace quendo::platform
