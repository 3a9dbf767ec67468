// The board and piece dialog: a size change refills the typefaces, the choice names the set,
// and an external sheet turns the built-in choices off.
#include "app/appearance_dialog.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "support/paths.h"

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

}  // namespace
}  // namespace quendo::test
