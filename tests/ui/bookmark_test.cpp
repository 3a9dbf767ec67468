// The bookmark commands: the proposed name, the register dialog's refusals, the jump and the
// edit dialog whose Cancel undoes its deletions.
#include <gtest/gtest.h>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/bookmark_dialogs.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

// The tests run on a three-move record. Dialogs are not operated by hand: bookmark_dialog_filler
// gets each one as it is shown and works its widgets, found by object name, and the backend
// decides how the dialog ends.
class Bookmarks : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        settings::restore_default_settings();
        notation_style = 0;
        app_mode = shell_mode::normal;
        shell_hooks = ShellHooks{};
        ASSERT_EQ(play("+7776FU"), 0);
        ASSERT_EQ(play("-3334FU"), 0);
        ASSERT_EQ(play("+2726FU"), 0);
        // Playing the moves marks the record as modified. Clearing that lets the tests see whether
        // a bookmark command changed it.
        kifu_clear_modified();
    }
    void TearDown() override {
        // A filler may hold references to locals of the test body, so none may outlive the test.
        app::bookmark_dialog_filler = nullptr;
        shell_hooks = ShellHooks{};
        settings::restore_default_settings();
        RecordTest::TearDown();
    }
    // Registers name at move n through the dialog.
    void register_at(int n, const QString& name) {
        // Registering acts on the current position, so the record has to be moved to n first, and
        // it stays there afterwards.
        kifu_go_to_node(kifu_node_index(kifu_node_at(n)));
        app::bookmark_dialog_filler = [name](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
        };
        app::register_bookmark();
        app::bookmark_dialog_filler = nullptr;
    }
};

TEST_F(Bookmarks, ProposedNameNamesTheMoveWithTheMoversMark) {
    kifu_go_to_start();
    EXPECT_EQ(app::bookmark_default_name(), "開始局面");
    kifu_go_to_node(kifu_node_index(kifu_node_at(2)));
    // The number and the mark come from the move that led to the position. Move 2 is the second
    // player's, shown as △ in style 0 and ▽ in style 1, while move 3 is the first player's and has
    // ▲. The style is read at each call.
    EXPECT_EQ(app::bookmark_default_name(), "第2手、△３四歩");
    notation_style = 1;
    EXPECT_EQ(app::bookmark_default_name(), "第2手、▽３四歩");
    kifu_go_to_node(kifu_node_index(kifu_node_at(3)));
    EXPECT_EQ(app::bookmark_default_name(), "第3手、▲２六歩");
    // A position that has a bookmark proposes its name, so the dialog renames.
    ASSERT_EQ(bookmark_set(kifu_node_index(kifu_current), "急戦"), 0);
    EXPECT_EQ(app::bookmark_default_name(), "急戦");
}

TEST_F(Bookmarks, RegisterRefusesAnEmptyNameAndADuplicate) {
    kifu_go_to_node(kifu_node_index(kifu_node_at(1)));
    int shown = 0;
    // The filler runs each time the dialog is shown, so the counter tells the first showing from
    // the one after the refusal. It ends at 2: one refused, one accepted.
    app::bookmark_dialog_filler = [&shown](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_NE(edit, nullptr);
        if (shown++ == 0) {
            EXPECT_EQ(edit->text().toStdString(), "第1手、▲７六歩");
            edit->clear();  // refused: the dialog comes back
        } else {
            edit->setText(QStringLiteral("角道"));
        }
    };
    app::register_bookmark();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(backend.messages(), std::vector<std::string>{"しおりの名前がありません。"});
    ASSERT_EQ(bookmark_count(), 1);
    EXPECT_EQ(*bookmark_name_of_node(kifu_node_at(1)), "角道");
    EXPECT_EQ(kifu_modified(), 1);

    // The name is already on move 1. Names are unique over the whole record, so move 3 must end up
    // without a bookmark.
    register_at(3, QStringLiteral("角道"));
    EXPECT_EQ(backend.messages().back(), "同名のしおりがあります。");
    EXPECT_EQ(bookmark_count(), 1);
    EXPECT_EQ(bookmark_name_of_node(kifu_node_at(3)), nullptr);

    // Cancel stores nothing.
    backend.script_dialogs({2});
    // The filler still types a name, so this shows that text entered before Cancel is dropped.
    register_at(3, QStringLiteral("取り消す"));
    EXPECT_EQ(bookmark_count(), 1);
}

TEST_F(Bookmarks, JumpGoesToTheChosenBookmarksPosition) {
    register_at(1, QStringLiteral("一手目"));
    register_at(3, QStringLiteral("三手目"));
    kifu_go_to_start();
    int notified = 0;
    // Going from the start to move 3 passes several positions, but the listeners must be told
    // once, on arrival.
    shell_hooks.position_listeners.push_back([&notified] { ++notified; });
    app::bookmark_dialog_filler = [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("names"));
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        // The entries were registered at moves 1 and 3, so row 1 stands for move 3.
        list->setCurrentRow(1);
    };
    app::go_to_bookmark();
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(kifu_current, kifu_node_at(3));
    EXPECT_EQ(notified, 1);
    // The dialog opens on the entry chosen last; Cancel stays where the record is.
    app::bookmark_dialog_filler = [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("names"));
        EXPECT_EQ(list->currentRow(), 1);
        // Selects the other entry before Cancel, so a jump made in spite of the Cancel would show
        // as move 1.
        list->setCurrentRow(0);
    };
    backend.script_dialogs({2});
    app::go_to_bookmark();
    EXPECT_EQ(cur_move_no, 3);
}

TEST_F(Bookmarks, EditDeletesOnOkAndCancelPutsEverythingBack) {
    register_at(1, QStringLiteral("一手目"));
    register_at(2, QStringLiteral("二手目"));
    register_at(3, QStringLiteral("三手目"));
    kifu_clear_modified();
    // Builds the filler for both runs. The inner lambda copies clear_all because the outer call
    // has returned by the time the dialog is shown.
    auto delete_first_then = [](bool clear_all) {
        return [clear_all](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("names"));
            auto* remove = d.findChild<QPushButton*>(QStringLiteral("delete"));
            EXPECT_FALSE(remove->isEnabled());  // nothing selected yet
            list->setCurrentRow(0);
            EXPECT_TRUE(remove->isEnabled());
            // The record's bookmarks keep their order: only the book's can be moved.
            EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("down"))->isEnabled());
            remove->click();
            EXPECT_EQ(list->count(), 2);
            // Used in the cancelled run, so that Cancel has to restore both a single deletion and
            // a cleared list.
            if (clear_all) d.findChild<QPushButton*>(QStringLiteral("clear"))->click();
        };
    };
    app::bookmark_dialog_filler = delete_first_then(true);
    backend.script_dialogs({2});
    app::edit_bookmarks();
    // The entries must come back in full and in order, and the record must still count as
    // unmodified.
    EXPECT_EQ(bookmark_count(), 3);
    EXPECT_EQ(*bookmark_name_of_entry(0), "一手目");
    EXPECT_EQ(kifu_modified(), 0);

    // The same deletion without the clearing, now accepted: of three entries the first goes, 二手目
    // moves up to entry 0, and the record becomes modified.
    app::bookmark_dialog_filler = delete_first_then(false);
    app::edit_bookmarks();
    ASSERT_EQ(bookmark_count(), 2);
    EXPECT_EQ(*bookmark_name_of_entry(0), "二手目");
    EXPECT_NE(kifu_modified(), 0);
}

}  // namespace
}  // namespace quendo::test
