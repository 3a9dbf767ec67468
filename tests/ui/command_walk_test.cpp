// Every command a person can reach, in every application mode: the menu table, the keys and
// the toolbar buttons each have their handler, and no key of the view answers that a part of
// the program is missing.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>
#include <set>

#include "app/commands.h"
#include "app/main_view.h"
#include "platform/platform.h"
#include "program/shell_state.h"
#include "shell/board_mouse.h"
#include "shell/command_ids.h"
#include "shell/menus.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

// The modes the program sets (6 and 7 are never used).
const shell_mode kModes[] = {
    shell_mode::game,
    shell_mode::game_piece_held,
    shell_mode::editing,
    shell_mode::editing_piece_held,
    shell_mode::normal,
    shell_mode::replay,
    shell_mode::print_preview,
    shell_mode::book_editing,
    shell_mode::book_piece_held,
    shell_mode::match,
    shell_mode::match_piece_held,
};

class CommandWalk : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        backend.clear();
    }
    void TearDown() override {
        app_mode = shell_mode::normal;
        ShellTest::TearDown();
    }
    // The ids of the menu items, the keys and both toolbars.
    std::set<int> reachable_ids() {
        std::set<int> ids;
        for (const MenuEntry& e : main_menu_table())
            if (e.id > 0 && (e.id < cmd::recent_first || e.id > cmd::recent_last)) ids.insert(e.id);
        for (const Accelerator& a : accelerator_table()) ids.insert(a.id);
        for (QToolBar* bar : application->frame()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->data().toInt() > 0) ids.insert(a->data().toInt());
        return ids;
    }
    bool said_not_built() {
        for (const platform::RecordedEvent& e : backend.events())
            if (e.text.find("まだ組み込まれていません") != std::string::npos) return true;
        return false;
    }
};

TEST_F(CommandWalk, EveryMenuKeyAndButtonHasItsHandler) {
    const std::set<int> ids = reachable_ids();
    ASSERT_GT(ids.size(), 100u);
    for (int id : ids)
        EXPECT_TRUE(app::has_command_handler(id)) << id << " " << app::command_name(id);
    // The rule may enable a command in any mode: the handler is there whichever it is, and
    // so is the handler of every item of the board's popup menu (opened off the board).
    for (shell_mode mode : kModes) {
        app_mode = mode;
        for (int id : ids)
            if (app::command_ui(id).enabled) {
                EXPECT_TRUE(app::has_command_handler(id))
                    << "mode " << static_cast<int>(mode) << ": " << app::command_name(id);
            }
        for (const view_menu_item& item : view_right_down(1, 1, {}))
            if (item.id != 0) {
                EXPECT_TRUE(app::has_command_handler(item.id))
                    << "mode " << static_cast<int>(mode) << " popup: " << item.text;
            }
        view_right_up();
    }
}

TEST_F(CommandWalk, NoViewKeyAnswersNotBuiltInAnyMode) {
    QWidget* view = app::main_view();
    ASSERT_NE(view, nullptr);
    // Enter and Escape click at the pointer (a right click opens a menu): pointer keys, no
    // command of their own.
    const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down, Qt::Key_Home,
                        Qt::Key_End,  Qt::Key_D,     Qt::Key_S,    Qt::Key_F,    Qt::Key_A,
                        Qt::Key_1,    Qt::Key_9,     Qt::Key_Space};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier,
                                               Qt::ControlModifier | Qt::ShiftModifier};
    // The application takes its modifier state from the last key press it delivered, which
    // the view reads on a resize: a press of no key with none held ends the test, also after a
    // failed ASSERT, so that Ctrl and Shift are not left held for the next test.
    struct release_modifiers {
        QWidget* view;
        ~release_modifiers() {
            QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
            QApplication::sendEvent(view, &none);
        }
    } const released{view};
    for (shell_mode mode : kModes) {
        for (int key : keys) {
            for (Qt::KeyboardModifiers mods : modifiers) {
                app_mode = mode;
                QKeyEvent press(QEvent::KeyPress, key, mods);
                QApplication::sendEvent(view, &press);
                QKeyEvent release(QEvent::KeyRelease, key, mods);
                QApplication::sendEvent(view, &release);
                ASSERT_FALSE(said_not_built()) << "mode " << static_cast<int>(mode) << " key "
                                               << key << " mods " << mods.toInt();
            }
        }
    }
}

}  // namespace
}  // namespace quendo::test
