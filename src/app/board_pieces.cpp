#include "app/board_pieces.h"

#include <algorithm>
#include <array>

#include <QApplication>

#include "app/resources.h"
#include "platform/bmp_image.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "program/shell_state.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"
#include "shell/startup_rules.h"

namespace quendo::app {

namespace {
std::array<std::array<QImage, 16>, 2> g_pieces;
QImage g_board_texture;
QImage g_stand_texture;
std::vector<int> g_board_greens;
const QImage g_null;

// True-colour sheets by set number; set 2's images are the cells of "S_2".
const char* const kSheets[26] = {
    "SSS",       "SS",       "S_2",       "S_1",        "S_2",       "",           "M_RUVA24",
    "M_DEX24",   "M_OSKA24", "M_KINKI24", "M_1-24",     "L_RUVA24",  "L_DEX24",    "L_OSKA24",
    "L_KINKI24", "L_1-24",   "LL_RUVA24", "LL_DEX24",   "LL_OSKA24", "LL_KINKI24", "LL_1-24",
    "SL_RUVA24", "SL_DEX24", "SL_OSKA24", "SL_KINKI24", "SL_124"};

// Columns of a wide sheet (24 x 2): images by piece index, masks by mask index.
constexpr int kWideImage[16] = {0, 14, 12, 10, 8, 6, 4, 2, 1, 15, 13, 11, 9, 7, 5, 3};
constexpr int kWideMask[8] = {16, 23, 22, 21, 20, 19, 18, 17};

int tall_column(int index) {
    const int i = index % 8;
    return i == 0 ? 0 : 8 - i;
}

// One piece image with the mask's black as the opaque part.
QImage cut_piece(const QImage& sheet, int w, int h, int ix, int iy, int mx, int my) {
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb m = sheet.pixel(mx * w + x, my * h + y);
            const bool opaque = qGray(m) < 128;
            const QRgb p = sheet.pixel(ix * w + x, iy * h + y);
            out.setPixel(x, y, opaque ? (p | 0xFF000000u) : 0u);
        }
    return out;
}
}  // namespace

QString piece_sheet_name(int set) {
    if (set < 0 || set > 25) return {};
    return QString::fromLatin1(kSheets[set]);
}

int piece_set_for_class(int size_class, int style) {
    style = std::clamp(style, 0, 4);
    switch (size_class) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return style == 4 ? 3 : 4;
        default:
            return 6 + (std::clamp(size_class, 3, 6) - 3) * 5 + style;
    }
}

int piece_style_of_set(int set) {
    if (set == 3) return 4;
    if (set < 6) return 0;
    return (set - 6) % 5;
}

namespace {
// Cuts the 32 piece images out of a sheet of either layout and sets the cell size from it.
// False when the sheet is too small to hold one pixel per cell.
bool cut_piece_sheet(QImage sheet) {
    sheet = sheet.convertToFormat(QImage::Format_RGB32);
    const bool wide = sheet.height() * 10 < sheet.width();
    const int w = sheet.width() / (wide ? 24 : 8);
    const int h = sheet.height() / (wide ? 2 : 6);
    if (w <= 0 || h <= 0) return false;
    for (int o = 0; o < 2; ++o)
        for (int i = 0; i < 16; ++i) {
            if (wide)
                g_pieces[o][i] = cut_piece(sheet, w, h, kWideImage[i], o, kWideMask[i % 8], o);
            else
                g_pieces[o][i] = cut_piece(sheet, w, h, tall_column(i), o * 3 + i / 8,
                                           tall_column(i % 8), o * 3 + 2);
        }
    cell_w = w;
    cell_h = h;
    return true;
}

bool load_piece_sheet() {
    const QString name = piece_sheet_name(piece_set);
    if (name.isEmpty()) return false;
    QImage sheet = load_bitmap_resource(name);
    if (sheet.isNull()) {
        platform::show_error("駒リソース" + name.toStdString() + "がロードできません。");
        return false;
    }
    if (!cut_piece_sheet(sheet)) return false;
    piece_size_class =
        static_cast<std::uint8_t>(std::max(0, size_class_of_piece_set(piece_set, 24)));
    return true;
}

// A user's piece sheet is a BMP file; a larger file than this is not a piece sheet.
constexpr std::size_t kMaxPieceFile = 32u << 20;

QImage image_of(const platform::Image& decoded) {
    QImage out(decoded.width, decoded.height, QImage::Format_RGB32);
    for (int y = 0; y < decoded.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < decoded.width; ++x) line[x] = decoded.at(x, y) | 0xFF000000u;
    }
    return out;
}

// The user's piece sheet of piece_bmp_path (a relative path is under the program folder);
// its size decides the cell size. An unreadable file is reported and nothing changes.
bool load_user_piece_file() {
    struct WaitCursor {
        bool on = QApplication::instance() != nullptr;
        WaitCursor() {
            if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~WaitCursor() {
            if (on) QApplication::restoreOverrideCursor();
        }
    } wait;
    std::string path = piece_bmp_path;
    if (!path.empty() && path.front() != '/') path = program_folder + path;
    std::string bytes;
    platform::Image decoded;
    const bool read = !files::is_directory(path) &&
                      files::read_regular(path, bytes, kMaxPieceFile) == files::read_status::ok;
    if (!read || bytes.compare(0, 2, "BM") != 0 || !platform::decode_bmp(bytes, decoded) ||
        !cut_piece_sheet(image_of(decoded))) {
        free_piece_bitmaps();
        platform::show_error(piece_bmp_path + " が読み込めません。");
        return false;
    }
    external_pieces = 1;
    return true;
}
}  // namespace

bool load_piece_bitmaps() {
    free_piece_bitmaps();
    // A user file that cannot be read turns the option off until it is chosen again, and
    // the built-in set is used.
    if (external_pieces) {
        if (load_user_piece_file()) return true;
        external_pieces = 0;
    }
    return load_piece_sheet();
}

void free_piece_bitmaps() {
    for (auto& row : g_pieces)
        for (QImage& image : row) image = QImage();
}

const QImage& piece_image(int orientation, int index) {
    if (orientation < 0 || orientation > 1 || index < 0 || index > 15) return g_null;
    return g_pieces[orientation][index];
}

namespace {
QImage load_grain(int value, std::vector<int>* greens = nullptr) {
    static const char* const names[4] = {"Mokume01", "Mokume02", "Mokume04", "Mokume03"};
    if (value < 0 || value > 3) return {};
    QImage image = load_bitmap_resource(QString::fromLatin1(names[value]));
    if (image.isNull()) platform::show_error("木目リソースがロードできません。");
    if (greens) {
        // The green levels of the texture's colour table (its pixels when it has none).
        greens->clear();
        for (QRgb c : image.colorTable()) greens->push_back(qGreen(c));
        if (greens->empty() && !image.isNull()) {
            int lightest = 0;
            const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < rgb.height(); ++y)
                for (int x = 0; x < rgb.width(); ++x) {
                    const int g = qGreen(rgb.pixel(x, y));
                    if (g != 255) lightest = std::max(lightest, g);
                }
            greens->push_back(lightest);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

void load_grains() {
    g_board_texture = load_grain(board_grain, &g_board_greens);
    g_stand_texture = load_grain(stand_grain);
}

const QImage& board_texture() {
    return g_board_texture;
}
const std::vector<int>& board_texture_greens() {
    return g_board_greens;
}
const QImage& stand_texture() {
    return g_stand_texture;
}

bool fit_piece_set_to_window(int width, int height) {
    const int size_class = fitting_size_class(width, height);
    if (size_class == piece_size_class && !piece_image(0, 1).isNull()) return false;
    // The typeface comes from the style the user chose, not from the current set: the small
    // classes have only one typeface and would forget it.
    const int set = piece_set_for_class(size_class, startup_piece_style);
    if (set == piece_set && !piece_image(0, 1).isNull()) return false;
    piece_set = static_cast<std::uint8_t>(set);
    load_piece_bitmaps();
    info_font.height = info_font_height_of_class(size_class);
    return true;
}

}  // namespace quendo::app
