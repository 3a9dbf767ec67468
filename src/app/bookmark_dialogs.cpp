/*
 * Registers, visits and edits bookmarks, with the same commands serving the game record and the
 * book being edited. Small helpers ask book_editing() which of the two tables is meant, and the
 * dialogs read names through them. Changes made in the edit dialog go straight into the table, so
 * edit_bookmarks saves a copy beforehand and restores it on cancel. Successful registration and
 * accepted edits end in after_change, which brings the windows and title up to date.
 */
#include "app/bookmark_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/branch_window.h"
#include "app/commands.h"
#include "app/comment_box.h"
#include "app/dialogs.h"
#include "app/record_window.h"
#include "book/book_bookmarks.h"
#include "book/book_editor.h"
#include "book/book_store.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/document.h"

namespace quendo::app {

// When set, it is called with each dialog after construction and before it is run, so it can fill
// in the widgets. They can be found by the object names given in the constructors.
std::function<void(QDialog&)> bookmark_dialog_filler;

namespace {

constexpr const char* kProduct = "Quendo";

// Holding a piece is a mode of its own during book editing. Both modes must count, or lifting a
// piece would switch the commands to the record's bookmarks.
bool book_editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

void fill(QDialog& dialog) {
    if (bookmark_dialog_filler) bookmark_dialog_filler(dialog);
}

// The button box is a child of the dialog and is deleted with it, so callers only place it in
// their layout.
QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The table the commands work on: the book's while it is being edited, else the record's.
int mark_count() {
    return book_editing() ? book_bookmark_count() : bookmark_count();
}

// The pointer can be null, and the code that fills the lists checks for that.
const std::string* mark_name(int i) {
    return book_editing() ? book_bookmark_name_at(i) : bookmark_name_of_entry(i);
}

// An empty string means that the current node has no bookmark.
std::string current_mark() {
    const std::string* name = book_editing() ? book_bookmark_name_of_node(book_editor_node)
                                             : bookmark_name_of_node(kifu_current);
    return name ? *name : std::string();
}

// What follows a change of the table: the windows that show bookmarks and the title.
void after_change() {
    // The book's refresh hook, as set by install_book_commands, redraws the record window too, so
    // only the record's branch does it directly.
    if (book_editing()) {
        if (book_ui.window_refresh) book_ui.window_refresh();
    } else {
        invalidate_record_window();
        refresh_branch_window();
    }
    update_frame_title();
}

class CBookmarkNameDg : public QDialog {
  public:
    CBookmarkNameDg(QWidget* parent, const std::string& name) : QDialog(parent) {
        setObjectName(QStringLiteral("BookmarkNameDialog"));
        setWindowTitle(QStringLiteral("しおりの登録・名称変更"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("しおりの名前："), this));
        edit = new QLineEdit(QString::fromStdString(name), this);
        edit->setObjectName(QStringLiteral("name"));
        // The limit counts UTF-16 units, not bytes: 255 kana become 765 bytes in the UTF-8 string
        // that is stored.
        edit->setMaxLength(255);
        layout->addWidget(edit);
        layout->addWidget(ok_cancel(this));
    }
    QLineEdit* edit;
};

// Names are added in table order because the commands pass the selected row back as the entry
// number. Sorting this list would make them act on the wrong bookmark.
QListWidget* name_list(QDialog* dialog) {
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("names"));
    for (int i = 0; i < mark_count(); ++i)
        if (const std::string* name = mark_name(i)) list->addItem(QString::fromStdString(*name));
    return list;
}

class CBookmarkJumpDg : public QDialog {
  public:
    CBookmarkJumpDg(QWidget* parent, int selected) : QDialog(parent) {
        setObjectName(QStringLiteral("BookmarkJumpDialog"));
        setWindowTitle(QStringLiteral("しおりへ移動"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("しおり："), this));
        list = name_list(this);
        // The remembered row may no longer exist: row 5 with three bookmarks left falls back to
        // row 0, and so does -1.
        list->setCurrentRow(selected >= 0 && selected < list->count() ? selected : 0);
        connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        layout->addWidget(list);
        layout->addWidget(ok_cancel(this));
    }
    QListWidget* list;
};

class CBookmarkEditDg : public QDialog {
  public:
    explicit CBookmarkEditDg(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("BookmarkEditDialog"));
        setWindowTitle(QStringLiteral("しおりの編集"));
        auto* layout = new QGridLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("しおり："), this), 0, 0);
        list = name_list(this);
        // The list spans rows 1 to 5 beside the buttons in rows 1 to 4, which leaves a spare row
        // below them.
        layout->addWidget(list, 1, 0, 5, 1);
        up = button("上へ(&U)", "up", 1);
        down = button("下へ(&D)", "down", 2);
        remove = button("削除(&X)", "delete", 3);
        clear = button("すべて削除(&A)", "clear", 4);
        layout->addWidget(ok_cancel(this), 6, 0, 1, 2);
        // Connected only after the buttons exist, because Enable uses them and the signal can come
        // with any change of the list.
        connect(list, &QListWidget::currentRowChanged, this, [this] { Enable(); });
        connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
        connect(down, &QPushButton::clicked, this, [this] { Move(1); });
        connect(remove, &QPushButton::clicked, this, [this] {
            const int row = list->currentRow();
            if (row < 0) return;
            if (book_editing())
                book_bookmark_delete_at(row);
            else
                bookmark_delete_at(row);
            // Nothing is selected after a deletion, which disables the delete button, so a second
            // click cannot remove the neighbouring entry by accident.
            Rebuild(-1);
        });
        connect(clear, &QPushButton::clicked, this, [this] {
            if (book_editing())
                book_bookmark_clear();
            else
                bookmark_clear();
            Rebuild(-1);
        });
        Enable();
    }
    QListWidget* list;
    QPushButton *up, *down, *remove, *clear;

  private:
    // Casts the dialog's layout to a grid, so the constructor must have installed that grid before
    // the first call.
    QPushButton* button(const char* text, const char* name, int row) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        static_cast<QGridLayout*>(layout())->addWidget(b, row, 1);
        return b;
    }
    // Only the book's table has an order the user may change.
    void Move(int step) {
        // The selection travels with the bookmark: moving row 2 up swaps it in the table and then
        // selects row 1. At the first or last row the call returns without rebuilding.
        const int row = list->currentRow();
        if (!book_editing() || row < 0) return;
        if (step < 0 && row > 0)
            book_bookmark_up(row);
        else if (step > 0 && row + 1 < list->count())
            book_bookmark_down(row);
        else
            return;
        Rebuild(row + step);
    }
    // Reads the whole list again from the table; a select of -1 leaves no row current.
    void Rebuild(int select) {
        list->clear();
        for (int i = 0; i < mark_count(); ++i)
            if (const std::string* name = mark_name(i))
                list->addItem(QString::fromStdString(*name));
        list->setCurrentRow(select);
        // Called directly because Qt sends no row change when the row stays the same, as when -1
        // is set on a list that has no current row.
        Enable();
    }
    // With one bookmark in the book only deletion is possible, since it is both first and last.
    // For the record, up and down stay disabled.
    void Enable() {
        const int row = list->currentRow();
        const bool selected = row >= 0;
        remove->setEnabled(selected);
        up->setEnabled(selected && book_editing() && row > 0);
        down->setEnabled(selected && book_editing() && row + 1 < list->count());
    }
};

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* owner() {
    return QApplication::activeWindow();
}

// The entry the jump dialog selected last time.
int jump_selection = 0;

}  // namespace

// A bookmarked position offers its present name, so registering it again serves as a rename.
// Otherwise the name is made from the move: with sente to move after move 12, gote made it, giving
// "第12手、△" and the move text, or "▽" when the lowest bit of notation_style is set.
std::string bookmark_default_name() {
    std::string current = current_mark();
    if (!current.empty()) return current;
    if (cur_move_no <= 0) return "開始局面";
    // The side to move now is the one that did not make the current move.
    const bool sente_moved = teban != sente;
    const char* mark = sente_moved ? "▲" : (notation_style & 1) ? "▽" : "△";
    std::string move = move_text_at(2, 0, cur_move_no, 0);
    // Trailing spaces of the move text would otherwise become part of the bookmark's name.
    rtrim_spaces(move);
    // In UTF-8 the three characters take 9 bytes and a positive int at most 10 digits, so 20 bytes
    // with the terminator fit easily.
    char head[32];
    std::snprintf(head, sizeof head, "第%d手、", cur_move_no);
    return head + std::string(mark) + move;
}

// An empty name is refused and the dialog opens again, now with a blank field. Cancel leaves the
// table unchanged.
void register_bookmark() {
    std::string name = bookmark_default_name();
    for (;;) {
        CBookmarkNameDg dialog(owner(), name);
        fill(dialog);
        if (platform::run_modal(dialog, "しおりの登録・名称変更") != QDialog::Accepted) return;
        name = dialog.edit->text().toStdString();
        if (!name.empty()) break;
        platform::show_error("しおりの名前がありません。", kProduct);
    }
    // Both setters take a node index rather than a pointer and report failure alike: -1 for a full
    // table, -2 for a name already in use. Either one ends the command without refreshing
    // anything.
    const int result = book_editing() ? book_bookmark_set(book_index_of(book_editor_node), name)
                                      : bookmark_set(kifu_node_index(kifu_current), name);
    if (result == -1) {
        platform::show_error("しおりの数の上限を超えました。", "しおり登録エラー");
        return;
    }
    if (result == -2) {
        platform::show_error("同名のしおりがあります。", "しおり登録エラー");
        return;
    }
    after_change();
}

void go_to_bookmark() {
    if (mark_count() == 0) return;
    int chosen = 0;
    {
        CBookmarkJumpDg dialog(owner(), jump_selection);
        fill(dialog);
        const int result = platform::run_modal(dialog, "しおりへ移動");
        // Read while the dialog still exists, as the block destroys it before the jump. The row is
        // remembered even after a cancel, so the next dialog opens on it.
        chosen = dialog.list->currentRow();
        jump_selection = chosen;
        if (result != QDialog::Accepted) return;
    }
    if (book_editing()) {
        book_edit_go_to_bookmark(chosen);
        return;
    }
    const int index = bookmark_node_of_entry(chosen);
    // The entry's node index is checked against the record's pool before it is used to address a
    // node.
    if (index < 0 || index >= static_cast<int>(kifu_pool.size())) return;
    if (&kifu_pool[static_cast<std::size_t>(index)] == kifu_current) return;
    // Listeners hear of the jump only when it succeeded; a jump to the node already shown has
    // returned above.
    if (kifu_go_to_node(index) == 0) notify_position_changed();
}

void edit_bookmarks() {
    // The mode is read once, so that the copy saved here and the one restored on cancel belong to
    // the same table.
    const bool book = book_editing();
    const int modified_before = kifu_modified_count;
    if (book)
        book_bookmark_save_copy();
    else
        bookmark_save_copy();
    CBookmarkEditDg dialog(owner());
    fill(dialog);
    if (platform::run_modal(dialog, "しおりの編集") != QDialog::Accepted) {
        if (book) {
            book_bookmark_restore_copy();
        } else {
            bookmark_restore_copy();
            // Deleting in the dialog may have raised the change count. A record that was
            // unmodified before goes back to 0 after a cancel; one with earlier changes stays
            // marked as modified.
            if (modified_before == 0) kifu_modified_count = 0;
        }
        return;
    }
    if (book) book_set_modified();
    after_change();
    // Only the record has a document flag to set. The title is updated again because after_change
    // ran before the flag was set.
    if (!book && kifu_modified_count != 0 && main_document) {
        main_document->SetModifiedFlag();
        update_frame_title();
    }
}

// install_book_commands takes over the bookmark_go handler it finds registered, so this has to run
// before it for the record's jump to be kept.
void install_bookmark_commands() {
    set_command_handler(cmd::bookmark_add, register_bookmark);
    set_command_handler(cmd::bookmark_go, go_to_bookmark);
    set_command_handler(cmd::bookmark_edit, edit_bookmarks);
}

}  // namespace quendo::app
