// The board and piece dialog: a size change refills the typefaces, the choice names the set,
// and an external sheet turns the built-in choices off.
#include "app/appearance_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "shell/board_geometry.h"
#include "shell/shell_state.h"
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

}  // namespace
}  // namespace quendo::test
