// The replay control dialog's widgets: its picture buttons, the speed bar, its keys and its
// close box.
#include "app/replay_dialog.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "app/replay_commands.h"
#include "play/replay.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "shell/board_mouse.h"
#include "support/scoped_globals.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

// Fixture that opens the dialog without a parent in replay mode, with the replay globals at known
// values. The interval of 5 set here decides where the speed bar starts. The keep_ member is built
// before SetUp runs, so it sees program_folder before that is pointed at the resources, where the
// button pictures are looked for.
class ReplayDialog : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        program_folder = source_dir() + "resources/";
        replay_interval = 5;
        replay_running = 0;
        replay_dialog_stop = 0;
        busy_state = busy_kind::idle;
        app_mode = shell_mode::replay;
        replay_hooks = {};
        // Leaving replay mode through the close box has to reach the dialog by this hook, so it is
        // in place before the dialog opens.
        replay_hooks.close_dialog = [] { app::close_replay_dialog(); };
        app::open_replay_dialog(nullptr);
    }
    void TearDown() override {
        // Also runs after a test that has already closed the dialog. The hooks are cleared after
        // this call, not before it.
        app::close_replay_dialog();
        replay_hooks = {};
        app_mode = shell_mode::normal;
        BackendFixture::TearDown();
    }
    ScopedGlobals<std::string> keep_{program_folder};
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
    // An interval of 5 puts the bar at 95, that is 100 minus the interval. At 100 that sum would
    // give 0, but the interval expected is 1, shown as 0.1 seconds per move.
    EXPECT_EQ(bar->value(), 95);
    bar->setValue(100);
    EXPECT_EQ(replay_interval, 1);
    EXPECT_EQ(backend.last_status(), "再現速度： 0.1 秒／手");

    EXPECT_TRUE(dlg->OnKey('Z'));
    EXPECT_EQ(replay_dialog_stop, 1);

    // The close box is refused during a run and leaves replay mode otherwise.
    replay_running = 1;
    QCloseEvent refused;
    // sendEvent delivers the event before it returns, so the result can be checked on the next
    // line.
    QCoreApplication::sendEvent(dlg, &refused);
    EXPECT_EQ(app::replay_dialog(), dlg);
    EXPECT_EQ(app_mode, shell_mode::replay);
    replay_running = 0;
    // The position is given while the dialog still exists, because closing has to leave it in
    // replay_window_x and replay_window_y. After the second close event dlg is no longer used.
    dlg->move(120, 130);
    QCloseEvent close;
    QCoreApplication::sendEvent(dlg, &close);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(replay_window_x, 120);
    EXPECT_EQ(replay_window_y, 130);
}

class ReplayKeys : public RecordTest {};

TEST_F(ReplayKeys, ViewKeysStepJumpAndLeaveCtrlLettersAlone) {
    for (const char* m : {"+7776FU", "-3334FU", "+2726FU", "-8384FU"}) ASSERT_EQ(play(m), 0);
    // Back to move 0 with four moves ahead, so the move number can run from 0 to 4.
    kifu_go_to_start();
    app_mode = shell_mode::normal;
    busy_state = busy_kind::idle;
    replay_running = 0;
    // The rows build on each other: each starts at the move the row before it reached. Right goes
    // 0 to 1, D to 2, left back to 1, End to 4, Home to 0 and the digit 1 to move 1. Ctrl+D is not
    // taken and stays at 1, while Ctrl+Right is taken and jumps to 4. Reordering or inserting a
    // row changes the numbers expected after it.
    struct Case {
        int key;
        bool shift, ctrl, taken;
        int move_number;
    };
    const Case cases[] = {
        {vk_right, false, false, true, 1}, {'D', false, false, true, 2},
        {vk_left, false, false, true, 1},  {vk_end, false, false, true, 4},
        {vk_home, false, false, true, 0},  {'1', false, false, true, 1},
        {'D', false, true, false, 1},      {vk_right, false, true, true, 4},
        {'S', false, true, false, 4},      {'A', true, false, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::replay_key_down(c.key, c.shift, c.ctrl), c.taken) << c.key;
        EXPECT_EQ(cur_move_no, c.move_number) << c.key << c.shift << c.ctrl;
    }
    // With the control dialog's mode, D at the last move is swallowed: nothing moves and
    // nothing is said.
    app_mode = shell_mode::replay;
    app::replay_key_down(vk_end, false, false);
    ASSERT_EQ(cur_move_no, 4);
    // Counted after the jump to the end, so that events of the jump itself do not matter.
    const std::size_t events = backend.events().size();
    EXPECT_TRUE(app::replay_key_down('D', false, false));
    EXPECT_EQ(cur_move_no, 4);
    EXPECT_EQ(backend.events().size(), events);
    app_mode = shell_mode::game;  // a game: the view's own keys
    EXPECT_FALSE(app::replay_key_down(vk_right, false, false));
    app_mode = shell_mode::normal;
}

}  // namespace
}  // namespace quendo::test
