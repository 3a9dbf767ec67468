// The board and piece dialog: a size change refills the typefaces, the choice names the set,
// and an external sheet turns the built-in choices off.
#include "app/appearance_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/board_pieces.h"
#include "app/main_frame.h"
#include "platform/files.h"

#include "program/shell_state.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "shell/board_geometry.h"
#include "shell/startup_rules.h"
#include "support/paths.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

class AppearanceDialog : public BackendFixture {
  protected:
    void TearDown() override {
        settings::restore_default_settings();
        BackendFixture::TearDown();
    }
};

TEST_F(AppearanceDialog, SizeChangeRefillsTheTypefacesAndTheChoiceNamesTheSet) {
    app::CPieceStyleDlg dialog(nullptr);
    dialog.board_grain_index = 0;
    dialog.stand_grain_index = 3;
    dialog.size_class = 2;
    dialog.typeface_item = 0;
    dialog.Load();
    EXPECT_EQ(dialog.typeface->count(), 3);
    dialog.size->setCurrentIndex(5);
    EXPECT_EQ(dialog.typeface->currentText().toStdString(), "１字");
    EXPECT_EQ(dialog.ChosenSet(), set_of_choice(5, dialog.typeface->currentIndex(), true));
    dialog.external_box->setChecked(true);
    EXPECT_FALSE(dialog.size->isEnabled());
    EXPECT_TRUE(dialog.path_edit->isEnabled());
}

// A new piece size resizes the main window to show the cells whole and sets the panel's font;
// the view's refit on the next resize keeps the chosen set, and the chosen typeface comes
// back after the window was made small and large again.
class AppearanceWindow : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        view = application->frame()->centralWidget();
        ASSERT_NE(view, nullptr);
    }
    void resize_frame_by(int dw, int dh) {
        app::CMainFrame* frame = application->frame();
        frame->resize(frame->width() + dw, frame->height() + dh);
        QApplication::processEvents();
    }
    void choose(int set) {
        const int old = piece_set;
        piece_set = static_cast<std::uint8_t>(set);
        app::apply_appearance(true, board_grain, stand_grain, old, 0);
        QApplication::processEvents();
    }
    QWidget* view = nullptr;
};

TEST_F(AppearanceWindow, PieceSizeResizesTheWindowAndAResizeKeepsIt) {
    if (screen_bpp < 16) GTEST_SKIP() << "the set numbers below are the true-colour ones";
    choose(1);  // 小形
    EXPECT_EQ(cell_w, 25);
    EXPECT_EQ(info_font.height, -13);
    EXPECT_EQ(view->width(), fitted_view_size({25, 26}).width);
    EXPECT_EQ(view->height(), fitted_view_size({25, 26}).height);

    choose(10);  // 普通, １字
    EXPECT_EQ(cell_w, 36);
    EXPECT_EQ(info_font.height, -16);
    EXPECT_EQ(view->width(), fitted_view_size({36, 39}).width);
    resize_frame_by(-3, -2);  // a small resize does not undo the choice
    EXPECT_EQ(piece_set, 10);

    resize_frame_by(-200, -150);  // small: the one-typeface class
    EXPECT_LT(piece_set, 6);
    EXPECT_EQ(info_font.height, info_font_height_of_class(piece_size_class));
    resize_frame_by(200, 150);  // large again: the chosen １字 comes back
    EXPECT_EQ(piece_set, 10);
    EXPECT_EQ(info_font.height, -16);
}

// A 24-bit bottom-up BMP file of the given size, the colour of each pixel from colour(x, y).
std::string bmp24(int width, int height, const std::function<QRgb(int, int)>& colour) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const int size = 54 + stride * height;
    std::string b(static_cast<std::size_t>(size), '\0');
    auto put = [&](int at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[static_cast<std::size_t>(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            const int at = 54 + (height - 1 - y) * stride + x * 3;
            put(at, static_cast<std::uint32_t>(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16), 3);
        }
    return b;
}

// A tall user sheet (8 x 6 cells of 20 x 22): every image cell in a colour naming its column
// and row; the mask rows (2 and 5) black inside a white border of two pixels.
constexpr int kCellW = 20, kCellH = 22;
QRgb cell_colour(int column, int row) {
    return qRgb(column * 30, row * 40, 200);
}
std::string tall_sheet() {
    return bmp24(8 * kCellW, 6 * kCellH, [](int x, int y) {
        const int row = y / kCellH, cx = x % kCellW, cy = y % kCellH;
        if (row != 2 && row != 5) return cell_colour(x / kCellW, row);
        const bool border = cx < 2 || cy < 2 || cx >= kCellW - 2 || cy >= kCellH - 2;
        return border ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    });
}

TEST_F(AppearanceWindow, UserPieceFileGivesTheCellsAndTheWindowKeepsThemOnResize) {
    const std::string path = dir + "mine.bmp";
    ASSERT_TRUE(files::write_atomic(path, tall_sheet()));
    const int old_set = piece_set;
    external_pieces = 1;
    piece_bmp_path = path;
    app::apply_appearance(true, board_grain, stand_grain, old_set, 0);
    QApplication::processEvents();
    EXPECT_TRUE(backend.messages().empty());
    EXPECT_EQ(external_pieces, 1);
    EXPECT_EQ(cell_w, kCellW);
    EXPECT_EQ(cell_h, kCellH);
    EXPECT_EQ(view->width(), fitted_view_size({kCellW, kCellH}).width);
    EXPECT_EQ(info_font.height, info_font_height_of_cells(kCellW));
    // 歩 (index 1) is in column 7, its promoted form (9) in row 1; the inverted ones three rows
    // lower. Outside the mask the image is transparent.
    const QImage& pawn = app::piece_image(0, 1);
    ASSERT_EQ(pawn.width(), kCellW);
    EXPECT_EQ(pawn.pixel(kCellW / 2, kCellH / 2), cell_colour(7, 0));
    EXPECT_EQ(qAlpha(pawn.pixel(0, 0)), 0);
    EXPECT_EQ(app::piece_image(1, 9).pixel(kCellW / 2, kCellH / 2), cell_colour(7, 4));
    EXPECT_EQ(app::piece_image(0, 0).pixel(kCellW / 2, kCellH / 2), cell_colour(0, 0));

    // The window does not refit a built-in set over the user's pieces.
    resize_frame_by(-200, -150);
    resize_frame_by(300, 200);
    EXPECT_EQ(cell_w, kCellW);
    EXPECT_EQ(piece_set, old_set);
}

TEST_F(AppearanceWindow, UnreadableUserPieceFileKeepsTheBuiltInSet) {
    const std::string sheet = tall_sheet();
    const struct {
        const char* name;
        std::string bytes;  // empty: no file of that name
    } cases[] = {
        {"missing.bmp", ""},
        {"text.bmp", "not a bitmap at all, just some text"},
        {"cut.bmp", sheet.substr(0, sheet.size() / 2)},
        {"tiny.bmp", bmp24(7, 5, [](int, int) { return qRgb(0, 0, 0); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(files::write_atomic(path, c.bytes));
        }
        app::load_piece_bitmaps();
        const int built_in_w = cell_w;
        backend.clear();
        external_pieces = 1;
        piece_bmp_path = path;
        app::apply_appearance(true, board_grain, stand_grain, piece_set, 0);
        ASSERT_EQ(backend.messages().size(), 1u);
        EXPECT_EQ(backend.messages()[0], path + " が読み込めません。");
        EXPECT_EQ(external_pieces, 0);
        EXPECT_EQ(cell_w, built_in_w);
        EXPECT_FALSE(app::piece_image(0, 1).isNull());
    }
}

TEST_F(AppearanceDialog, BrowseAsksForABitmapAndFillsThePath) {
    app::CPieceStyleDlg dialog(nullptr);
    dialog.size_class = 3;
    dialog.external = true;
    dialog.path = "/pieces/old.bmp";
    dialog.Load();
    backend.script_files({"/pieces/new.BMP"});
    dialog.browse->click();
    EXPECT_EQ(dialog.path_edit->text().toStdString(), "/pieces/new.BMP");
    const auto events = backend.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().text, "外部駒ファイルの設定");
    backend.script_files({""});  // cancelled: the path stays
    dialog.browse->click();
    EXPECT_EQ(dialog.path_edit->text().toStdString(), "/pieces/new.BMP");
}

}  // namespace
}  // namespace quendo::test
