/*
 * Closes the main window in the program's different modes and checks whether it went, what was
 * asked and how often it beeped. Most tests go through one helper, which sets the global mode and
 * busy state, scripts the answers, closes the frame and reads the outcome from the backend's
 * recorded events. A refused close leaves the window open, so a test can try several answers in a
 * row, with the one that really closes it coming last.
 */
#include <QApplication>

#include "app/main_frame.h"
#include "app/replay_dialog.h"
#include "platform/files.h"
#include "print/print_preview.h"
#include "record/kifu_tree.h"
#include "shell/document.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

using platform::Answer;
using platform::RecordedEvent;

class Closing : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        // Drops what start-up recorded, so that the events read later belong to the close.
        backend.clear();
    }
    // Closes in the mode with the scripted answers: whether the window closed, what the
    // person was asked and how many beeps were heard.
    struct Outcome {
        bool closed;
        std::vector<std::string> asked;
        int beeps;
    };
    // The backend is cleared on every call, so a second close in the same test counts its
    // questions and beeps from zero. Questions are recorded as caption, colon, text, which is the
    // form the tests compare with.
    Outcome close_in(int mode, int busy, std::vector<Answer> answers = {}) {
        // The rows name the modes by their numbers.
        app_mode = static_cast<shell_mode>(mode);
        busy_state = static_cast<busy_kind>(busy);
        backend.clear();
        backend.script_answers(std::move(answers));
        Outcome o;
        o.closed = close_frame();
        for (const RecordedEvent& e : backend.events())
            if (e.type == RecordedEvent::Type::message_box)
                o.asked.push_back(e.caption + ":" + e.text);
        o.beeps = backend.beep_count();
        return o;
    }
};

TEST_F(Closing, NormalModeClosesWithoutAQuestion) {
    Outcome o = close_in(4, 0);
    EXPECT_TRUE(o.closed);
    EXPECT_TRUE(o.asked.empty());
    EXPECT_EQ(o.beeps, 0);
}

TEST_F(Closing, BusyRefusesWithTheBeepInEveryMode) {
    for (int busy : {1, 2}) {
        Outcome o = close_in(4, busy);
        EXPECT_FALSE(o.closed) << busy;
        EXPECT_TRUE(o.asked.empty());
        EXPECT_EQ(o.beeps, 1);
    }
    // A running replay refuses the close even though busy_state is idle.
    shell_hooks.replay_running = [] { return true; };
    Outcome o = close_in(5, 0);
    EXPECT_FALSE(o.closed);
    EXPECT_EQ(o.beeps, 1);
}

TEST_F(Closing, GameAsksToInterruptAndRefusesOnNo) {
    Outcome no = close_in(0, 0, {Answer::no});
    EXPECT_FALSE(no.closed);
    EXPECT_EQ(no.asked, (std::vector<std::string>{"終了確認:対局を中断しますか？"}));
    int interrupted = 0;
    shell_hooks.interrupt_game = [&] { ++interrupted; };
    kifu_set_modified(1);
    Outcome yes = close_in(1, 0, {Answer::yes});
    EXPECT_TRUE(yes.closed);
    EXPECT_EQ(interrupted, 1);
    // The game's end offered the save; the exit does not ask again.
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(kifu_modified(), 0);
}

TEST_F(Closing, BoardEditingAsksWhetherToQuit) {
    Outcome no = close_in(2, 0, {Answer::no});
    EXPECT_FALSE(no.closed);
    EXPECT_EQ(no.asked, (std::vector<std::string>{"終了確認:プログラムを終了しますか？"}));
    Outcome yes = close_in(2, 0, {Answer::yes});
    EXPECT_TRUE(yes.closed);
}

TEST_F(Closing, PieceHeldInBoardEditingGoesBackThenTheQuestion) {
    drag_state = 1;
    Outcome no = close_in(3, 0, {Answer::no});
    EXPECT_FALSE(no.closed);
    EXPECT_EQ(no.asked, (std::vector<std::string>{"終了確認:プログラムを終了しますか？"}));
    // The No stops the exit but does not undo the return of the piece: the mode has gone from
    // holding a piece to plain editing.
    EXPECT_EQ(app_mode, shell_mode::editing);
    EXPECT_EQ(drag_state, 0);
}

TEST_F(Closing, BookEditingRefusesWithOrWithoutAPieceHeld) {
    for (int mode : {9, 10}) {
        Outcome o = close_in(mode, 0);
        EXPECT_FALSE(o.closed) << mode;
        EXPECT_TRUE(o.asked.empty());
        EXPECT_EQ(o.beeps, 1);
    }
}

TEST_F(Closing, PrintPreviewOnlyEndsThePreview) {
    preview_saved_mode = shell_mode::normal;  // the mode a preview opened from normal keeps
    Outcome o = close_in(8, 0);
    // The close is used up by the preview, which returns to the saved mode, so the window itself
    // stays.
    EXPECT_FALSE(o.closed);
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(Closing, ModifiedRecordIsOfferedForSavingAndCancelKeepsTheProgram) {
    kifu_set_modified(1);
    Outcome cancel = close_in(4, 0, {Answer::cancel});
    EXPECT_FALSE(cancel.closed);
    ASSERT_EQ(cancel.asked.size(), 1u);
    // Searching backwards from position 0 is a test for a prefix. The rest of the text, with the
    // record's name, is left open.
    EXPECT_EQ(cancel.asked[0].rfind("棋譜保存:棋譜(", 0), 0u) << cancel.asked[0];
    // "Yes" whose file chooser is cancelled saved nothing: the program stays.
    Outcome yes = close_in(4, 0, {Answer::yes});
    EXPECT_FALSE(yes.closed);
    EXPECT_EQ(kifu_modified(), 1);
    Outcome no = close_in(4, 0, {Answer::no});
    EXPECT_TRUE(no.closed);
}

TEST_F(Closing, YesToTheSaveQuestionSavesThenCloses) {
    // The state is set up by hand because the file choice must be scripted after the backend is
    // cleared and before the close, and close_in has no place for it.
    kifu_set_modified(1);
    const std::string path = make_temp_dir() + "exit.kif";
    app_mode = shell_mode::normal;
    busy_state = busy_kind::idle;
    backend.clear();
    backend.script_answers({Answer::yes});
    backend.script_files({path});
    EXPECT_TRUE(close_frame());
    EXPECT_TRUE(files::exists(path));
    EXPECT_EQ(kifu_modified(), 0);
}

TEST_F(Closing, ExitClosesEveryWindowOfTheProgram) {
    // The replay control dialog (a tool window of its own) used to stay on screen and keep
    // the program running after the main window had closed.
    app::open_replay_dialog(application->frame());
    ASSERT_NE(app::replay_dialog(), nullptr);
    ASSERT_TRUE(app::replay_dialog()->isVisible());
    // The same mode in which a running replay refuses the close. Here the dialog is merely open,
    // so the exit goes through and must take the dialog with it.
    Outcome o = close_in(5, 0);
    EXPECT_TRUE(o.closed);
    EXPECT_EQ(app::replay_dialog(), nullptr);
    // Lets pending events, such as deferred hiding or deletion, take effect before the remaining
    // windows are examined.
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

}  // namespace
}  // namespace quendo::test
