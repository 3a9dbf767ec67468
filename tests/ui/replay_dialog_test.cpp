// The replay control dialog's widgets: its picture buttons, the speed bar, its keys and its
// close box.
#include "app/replay_dialog.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "play/replay.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class ReplayDialog : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        saved_program_folder_ = program_folder;
        program_folder = source_dir() + "resources/";
        replay_interval = 5;
        replay_running = 0;
        replay_dialog_stop = 0;
        busy_state = 0;
        app_mode = 5;
        replay_hooks = {};
        replay_hooks.close_dialog = [] { app::close_replay_dialog(); };
        app::open_replay_dialog(nullptr);
    }
    void TearDown() override {
        app::close_replay_dialog();
        replay_hooks = {};
        app_mode = 4;
        program_folder = saved_program_folder_;
        BackendFixture::TearDown();
    }
    std::string saved_program_folder_;
};

TEST_F(ReplayDialog, ButtonsSpeedBarKeysAndClose) {
    app::CReplayDlg* dlg = app::replay_dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(backend.messages().empty());  // every button's pictures were found
    const auto buttons = dlg->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 5);
    for (QPushButton* b : buttons) {
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->iconSize(), QSize(26, 24));
    }
    QScrollBar* bar = dlg->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 95);
    bar->setValue(100);
    EXPECT_EQ(replay_interval, 1);
    EXPECT_EQ(backend.last_status(), "再現速度： 0.1 秒／手");

    EXPECT_TRUE(dlg->OnKey('Z'));
    EXPECT_EQ(replay_dialog_stop, 1);

    // The close box is refused during a run and leaves replay mode otherwise.
    replay_running = 1;
    QCloseEvent refused;
    QCoreApplication::sendEvent(dlg, &refused);
    EXPECT_EQ(app::replay_dialog(), dlg);
    EXPECT_EQ(app_mode, 5);
    replay_running = 0;
    dlg->move(120, 130);
    QCloseEvent close;
    QCoreApplication::sendEvent(dlg, &close);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, 4);
    EXPECT_EQ(replay_window_x, 120);
    EXPECT_EQ(replay_window_y, 130);
}

}  // namespace
}  // namespace quendo::test
