/*
 * Draws print output given in page units through a QPainter the caller has already begun, and
 * looks up the desktop's printer. Two transforms are kept: the painter's own as found at
 * construction (device_) and the same one with the page scale in front (page_). Text and lines go
 * through page_, while the page frame and the clip rectangle are taken in device_ coordinates. The
 * selected font is shared by measuring and drawing, so it must be chosen before either. One
 * earlier clip is remembered, so set_clip and restore_clip work as a pair and do not nest.
 */
#include "platform/qt/qt_print_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinterInfo>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/codec.h"
#include "platform/font_substitution.h"

namespace quendo::platform {

namespace {

class QtPrintSurface : public PrintSurface {
  public:
    QtPrintSurface(QPainter& painter, double device_per_unit)
        : p_(painter), device_(painter.worldTransform()) {
        // Qt applies the left factor first: a point is scaled, then placed by the painter's
        // earlier transform. With 0.1, page x 500 becomes 50 before device_ acts on it.
        page_ = QTransform::fromScale(device_per_unit, device_per_unit) * device_;
        p_.setWorldTransform(page_);
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        p_.setPen(Qt::black);
        p_.setBrush(Qt::NoBrush);
        select_font(PrintFont{});
    }
    // The painter is borrowed, so it must still exist when the surface goes.
    ~QtPrintSurface() override { p_.setWorldTransform(device_); }

    bool select_font(const PrintFont& font) override {
        std::string face = font.face;
        // A leading '@' is the Windows mark for the vertical variant of a face and would not match
        // a family name; the vertical flag decides the writing direction here.
        if (!face.empty() && face[0] == '@') face.erase(0, 1);
        QFont f(QString::fromStdString(font_family_for(face)));
        // The sign is dropped, so -120 and 120 both give 120; 0 becomes 1 because QFont rejects
        // pixel sizes below 1. The size counts page units, which page_ scales when drawing.
        f.setPixelSize(std::max(1, std::abs(font.height)));
        // A weight of 0 or less leaves QFont's normal weight; others are held to the range 100 to
        // 900.
        if (font.weight > 0)
            f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
        f.setItalic(font.italic);
        font_ = font;
        qfont_ = f;
        return true;
    }

    PrintTextMetrics text_metrics() override {
        const QFontMetricsF m(qfont_);
        // The average width of a half-width character: half a full-width one, as in the
        // fixed-pitch Japanese faces the settings name.
        const double full = m.horizontalAdvance(QStringLiteral("　"));
        return {static_cast<int>(std::lround(m.height())),
                static_cast<int>(std::lround(m.leading())),
                static_cast<int>(std::lround(full / 2))};
    }

    int text_width(const std::string& utf8) override {
        return static_cast<int>(
            std::lround(QFontMetricsF(qfont_).horizontalAdvance(QString::fromStdString(utf8))));
    }

    void draw_text(int x, int d, const std::string& utf8) override {
        p_.save();
        p_.setFont(qfont_);
        // Moving the origin to the anchor first makes the half turn pivot on (x, d) instead of the
        // page's origin.
        p_.translate(x, d);
        if (font_.upside_down) p_.rotate(180);
        if (font_.vertical)
            draw_column(utf8);
        else
            draw_run(QString::fromStdString(utf8), 0, 0);
        p_.restore();
    }

    void set_inverted_text(bool on) override { inverted_ = on; }

    void draw_line(int x1, int d1, int x2, int d2, int width) override {
        p_.save();
        // Square caps add half the width at both ends, so lines meeting at a corner fill it: width
        // 10 from x 100 to 200 covers 95 to 205.
        p_.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p_.drawLine(QPointF(x1, d1), QPointF(x2, d2));
        p_.restore();
    }

    void frame_page(int left, int top, int right, int bottom) override {
        p_.save();
        p_.setWorldTransform(device_);
        // Width 0 is Qt's cosmetic pen, one device pixel at any scale.
        p_.setPen(QPen(Qt::black, 0));
        p_.setBrush(Qt::white);
        p_.drawRect(QRect(left, top, right - left, bottom - top));
        p_.restore();
    }

    void set_clip(int left, int top, int right, int bottom) override {
        had_clip_ = p_.hasClipping();
        // clipPath answers in the coordinates of the current transform, so it is read while page_
        // is set; restore_clip hands it back under page_ too.
        old_clip_ = p_.clipPath();
        p_.setWorldTransform(device_);
        // The right and bottom edges are inclusive: left 10 and right 19 give a width of 10. An
        // existing clip is narrowed, not replaced.
        p_.setClipRect(QRect(left, top, right - left + 1, bottom - top + 1),
                       had_clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
        p_.setWorldTransform(page_);
    }

    void restore_clip() override {
        if (had_clip_)
            p_.setClipPath(old_clip_);
        else
            p_.setClipping(false);
    }

  private:
    // A run of text with its cell's top-left corner at (x, y) of the current frame.
    void draw_run(const QString& text, double x, double y) {
        const QFontMetricsF m(qfont_);
        if (inverted_) {
            p_.fillRect(QRectF(x, y, m.horizontalAdvance(text), m.height()), Qt::black);
            p_.setPen(Qt::white);
        } else {
            p_.setPen(Qt::black);
        }
        // drawText wants the baseline, so the ascent is added to the cell's top.
        p_.drawText(QPointF(x, y + m.ascent()), text);
        p_.setPen(Qt::black);
    }

    // Vertical writing: upright characters down a column whose top-right corner is the
    // origin; each character takes half the cell height per CP932 byte.
    void draw_column(const std::string& utf8) {
        const QFontMetricsF m(qfont_);
        const double cell = m.height();
        const double column_width = m.horizontalAdvance(QStringLiteral("　"));
        double y = 0;
        const QString text = QString::fromStdString(utf8);
        for (int i = 0; i < text.size();) {
            // A character outside the basic plane is two UTF-16 units and must be drawn as one; a
            // lone high surrogate at the end counts as one unit.
            const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString ch = text.mid(i, len);
            i += len;
            const double advance = m.horizontalAdvance(ch);
            // Centres the character in the column left of the origin: column width 100 and advance
            // 50 give x = -75, with 25 free on both sides.
            draw_run(ch, -column_width + (column_width - advance) / 2, y);
            // With a cell of 120, a two-byte character moves down 120 and a one-byte character 60.
            y += static_cast<double>(codec::cp932_width(ch.toStdString())) * cell / 2;
        }
    }

    QPainter& p_;
    QTransform device_;
    QTransform page_;
    PrintFont font_;
    QFont qfont_;
    bool inverted_ = false;
    bool had_clip_ = false;
    QPainterPath old_clip_;
};

}  // namespace

std::unique_ptr<PrintSurface> make_qt_print_surface(QPainter& painter, double device_per_unit) {
    return std::make_unique<QtPrintSurface>(painter, device_per_unit);
}

std::optional<PrinterInfo> QtPrinterSource::default_printer() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty()) return std::nullopt;
        info = all.first();
    }
    PrinterInfo out;
    out.name = info.printerName().toStdString();
    const QSizeF size = info.defaultPageSize().size(QPageSize::Millimeter);
    // An unknown page size leaves the fields at their PrinterInfo defaults; fractions are cut, so
    // 215.9 mm becomes 215.
    if (size.width() > 0 && size.height() > 0) {
        out.page_width_mm = static_cast<int>(size.width());
        out.page_height_mm = static_cast<int>(size.height());
    }
    return out;
}

}  // namespace quendo::platform
