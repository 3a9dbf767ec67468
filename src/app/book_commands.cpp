/*
 * Runs the book commands: it asks the user what is needed, calls the book editor, search or add
 * routines, and refreshes the windows that show the result. Commands that would replace the game
 * record first pass record_may_go, and a cancel there ends them before anything has changed. The
 * two long jobs run inside a BookWorkScope and are stopped by calling the same command again,
 * which sets a flag instead of starting a second run. Reference mode is driven by position
 * changes, with followed_node and followed_move_number as the memory between calls.
 * install_book_commands ties all this to the menus and hooks.
 */
#include "app/book_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include "app/commands.h"
#include "app/comment_box.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "app/record_window.h"
#include "book/book_add.h"
#include "book/book_bookmarks.h"
#include "book/book_editor.h"
#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "book/book_tree_text.h"
#include "book/ui/book_dialogs.h"
#include "book/ui/book_window.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/apply_move.h"
#include "play/replay.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "settings/sheet_rules.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

// Qt keeps override cursors on a stack. Setting pushes one entry, but clearing pops until none is
// left, so a single false also removes wait cursors pushed by other code.
void wait_cursor(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// While an add or the tree diagram runs, the window keeps serving messages between the
// steps: every main menu but 定跡 (whose item is then the stop command) is greyed, and the
// command rules refuse the rest while book_add_running or book_tree_running is set.
class BookWorkScope {
  public:
    BookWorkScope() {
        set_menus(false);
        wait_cursor(true);
    }
    // Being a destructor, this restores the cursor and menus however the block is left, so callers
    // need no cleanup of their own.
    ~BookWorkScope() {
        wait_cursor(false);
        set_menus(true);
    }
    // A copy would have its own destructor, which would enable the menus and drop the wait cursor
    // while the work is still running.
    BookWorkScope(const BookWorkScope&) = delete;
    BookWorkScope& operator=(const BookWorkScope&) = delete;

  private:
    // Menus are told apart only by their position in the menu bar. Adding or moving a main menu
    // ahead of the book menu means changing kBookMenu too, or the stop command is greyed with the
    // rest.
    static void set_menus(bool on) {
        if (!main_frame) return;
        const QList<QAction*> menus = main_frame->menuBar()->actions();
        for (int i = 0; i < menus.size(); ++i)
            if (i != kBookMenu) menus[i]->setEnabled(on);
        main_frame->UpdateCommandUi();
    }
    static constexpr int kBookMenu = 4;
};

// The record's save question before it is replaced: false when cancelled.
bool record_may_go() {
    // No question is put when confirmation is off, no record is loaded or nothing has changed.
    // After the question only cancel holds the caller back; a no lets it go on.
    if (!save_confirm || kifu_pool.empty() || !kifu_modified()) return true;
    return ask_save_record() != platform::Answer::cancel;
}

// One path for each handicap code from 0 to 9. The dialogs get copies, so book_file_table stays as
// it is until EditBook writes accepted paths back.
std::array<std::string, 10> standard_paths() {
    std::array<std::string, 10> paths;
    for (int i = 0; i < 10; ++i)
        paths[static_cast<std::size_t>(i)] = book_file_table[static_cast<std::size_t>(i)];
    return paths;
}

// Reference mode follows the board: one step forward or back is a book step, anything else
// a new search.
int followed_move_number = -1;
// The node the reference display was last brought to. Together with the move number it tells a
// single step from a jump.
const kifu_node* followed_node = nullptr;

// Runs as a position listener. With move 5 followed, arriving at its child, move 6, sends that one
// move; arriving at its parent, move 4, sends a take-back; a jump to move 9 makes a full sync. The
// parent is checked as well as the number, because move 6 of another branch has the right number
// but does not continue the followed position.
void follow_reference() {
    if (!book_reference_mode) {
        followed_move_number = -1;
        return;
    }
    const kifu_node* here = kifu_current;
    // Listeners may be called without a change of node; returning here keeps the same step from
    // being sent twice.
    if (here == followed_node) return;
    // A drop is searched anew: its hand slot is empty once it is made.
    if (followed_node && here && cur_move_no == followed_move_number + 1 &&
        kifu_parent(here) == followed_node && !here->is_result() && !here->is_drop()) {
        book_ref_move(move_word(here->from, here->to));
    } else if (followed_node && cur_move_no == followed_move_number - 1 &&
               kifu_parent(followed_node) == here) {
        book_ref_move(take_back_one << 8);
    } else {
        book_ref_sync();
    }
    // Stored after all three outcomes, so the next change is measured from the position just
    // shown.
    followed_node = here;
    followed_move_number = cur_move_no;
}

}  // namespace

// Asks until there is a usable path or the user cancels, which gives an empty string.
std::string AskBookPath() {
    platform::FileDialogRequest request;
    request.title = "棋譜・盤面・定跡ファイルの保存";
    request.folder = new_book_folder();
    request.filters = {{"定跡(*.qj2)", "*.qj2"}};
    request.filter_index = 1;
    for (;;) {
        std::string path;
        if (!platform::ask_save_file(request, path)) return {};
        // A name whose extension does not begin with q gets ".qj2".
        const std::size_t dot = path.rfind('.');
        // A dot counts as an extension only after the last slash: "/a.b/test" has none and becomes
        // "/a.b/test.qj2". "x.txt" becomes "x.txt.qj2", while "x.QJ2" stays as it is.
        const std::size_t slash = path.find_last_of("/\\");
        const bool has_ext =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        if (!has_ext || dot + 1 >= path.size() || (path[dot + 1] != 'q' && path[dot + 1] != 'Q'))
            path += ".qj2";
        // Checked after the extension has been added, since that is the name which will be
        // written. A no opens the file dialog again.
        if (files::exists(path) &&
            platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                   "同名の定跡(" + path + ")があります。書き換えますか？",
                                   "定跡保存") != platform::Answer::yes)
            continue;
        return path;
    }
}

// The save question comes first, so cancelling it leaves board editing and reference mode
// untouched. Both are ended before the handicap dialog opens, and cancelling that dialog does not
// bring them back.
void NewBook() {
    if (!record_may_go()) return;
    if ((app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) &&
        shell_hooks.end_board_edit)
        shell_hooks.end_board_edit();
    book_ref_end();
    // Handicap codes from teai_other upwards are replaced by the even game as the preselected
    // choice.
    CTeaiDlg dialog(main_frame, QStringLiteral("新規定跡"), true,
                    teai >= teai_other ? teai_even : teai, standard_paths());
    if (platform::run_modal(dialog, "新規定跡") != QDialog::Accepted) return;
    book_new_command(dialog.handicap());
    refresh_record_window();
}

// Works as a switch: while a book is being edited the same command finishes the editing, otherwise
// it starts it.
void EditBook() {
    if (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held) {
        book_edit_finish();
        refresh_record_window();
        return;
    }
    if (!record_may_go()) return;
    book_ref_end();
    CTeaiDlg dialog(main_frame, QStringLiteral("定跡編集の開始"), false,
                    teai >= teai_other ? teai_even : teai, standard_paths());
    // One dialog object serves all rounds, so a rejected file brings the user back to the same
    // dialog. When scripted_dialog says the dialog is scripted, the command ends instead, as
    // repeating it could go on forever.
    for (;;) {
        if (platform::run_modal(dialog, "定跡編集の開始") != QDialog::Accepted) return;
        const int code = book_read_teai(dialog.path());
        if (code < 0) {
            if (platform::scripted_dialog("定跡編集の開始")) return;
            continue;
        }
        // The file's own handicap must equal the chosen one; otherwise it would be entered in the
        // table under the wrong code.
        if (code != dialog.handicap()) {
            platform::show_error("この定跡ファイルは、手合割が違います。", "エラー");
            if (platform::scripted_dialog("定跡編集の開始")) return;
            continue;
        }
        break;
    }
    // With handicap 3 chosen, the checked path goes into entry 3 and the other entries come from
    // the dialog. The table must be written before the editor starts, because the start command is
    // given only the handicap code.
    std::array<std::string, 10> paths = dialog.paths();
    paths[static_cast<std::size_t>(dialog.handicap())] = dialog.path();
    for (int i = 0; i < 10; ++i)
        book_file_table[static_cast<std::size_t>(i)] = paths[static_cast<std::size_t>(i)];
    book_edit_standard_command(dialog.handicap());
    refresh_record_window();
}

void SearchBookPosition(bool similar) {
    if (!record_may_go()) return;
    int options = 0;
    if (similar) {
        CSimilarSearchDlg dialog(main_frame, book_search_options);
        if (platform::run_modal(dialog, "類似局面の検索") != QDialog::Accepted) return;
        // The options are remembered for the next search only once the dialog is accepted; an
        // exact search passes 0 and leaves them alone.
        book_search_options = options = dialog.options();
    }
    book_search_command(similar, options);
    refresh_record_window();
}

void ToggleBookReference() {
    if (book_reference_mode)
        book_ref_end();
    else
        book_ref_start();
    // Sets the starting point for follow_reference, so the first move after switching on is
    // treated as a step from the position now shown.
    followed_node = kifu_current;
    followed_move_number = cur_move_no;
}

// Called again while the diagram is being built, this only raises user_abort. The first call is
// then still running further up the stack and sees the flag at its next poll.
void CopyBookTreeDiagram() {
    if (book_tree_running) {
        user_abort = 1;
        return;
    }
    CTreeOutDlg dialog(main_frame, book_tree_options);
    if (platform::run_modal(dialog, "樹状図の出力") != QDialog::Accepted) return;
    book_tree_options = dialog.values();
    // Must be set before any message is pumped, or a second menu click would start another diagram
    // inside this one.
    book_tree_running = 1;
    std::string error;
    std::string text;
    {
        BookWorkScope work;
        // Each step of the walk serves one message, so the menu's stop item can arrive.
        const auto saved_poll = book_engine_hooks.poll_abort;
        book_engine_hooks.poll_abort = [] {
            platform::pump_one_message();
            return user_abort != 0;
        };
        text = book_tree_text(book_editor_node, book_tree_options, &error);
        // The previous hook goes back as soon as the walk is over, so other users of poll_abort
        // keep their own polling.
        book_engine_hooks.poll_abort = saved_poll;
    }
    if (!error.empty()) platform::show_error(error);
    // Cleared here, since a stop request left standing would end the next job that polls it at
    // once.
    user_abort = 0;
    if (platform::set_clipboard_text(text)) {
        platform::set_status_text("クリップボードへ定跡の樹状図を出力しました。");
        platform::play_warning_beep();
    } else {
        platform::show_error("クリップボードが使用できません。");
    }
    book_tree_running = 0;
    // BookWorkScope updated the commands while book_tree_running was still set, so they are
    // updated once more now that it is clear.
    if (main_frame) main_frame->UpdateCommandUi();
}

// Ends without a dialog when the book has no bookmarks. A negative choice means no row was
// selected and leaves the editor where it is.
void GoToBookBookmark() {
    std::vector<std::string> names;
    for (int i = 0; i < book_bookmark_count(); ++i)
        if (const std::string* name = book_bookmark_name_at(i)) names.push_back(*name);
    if (names.empty()) return;
    CBookmarkJumpDg dialog(main_frame, names);
    if (platform::run_modal(dialog, "しおりへ移動") != QDialog::Accepted) return;
    const int i = dialog.choice();
    if (i >= 0 && book_edit_go_to_bookmark(i)) refresh_record_window();
}

// While an add is running, this call comes from the messages served between its steps and only
// offers to stop it. The flag is read by the running add, so the work goes on for a while after
// the yes.
void AddToBook() {
    if (book_add_running) {
        platform::play_warning_beep();
        if (platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                   "中止しますか？\n（中止まで少し時間がかかります）",
                                   "定跡追加の中止") == platform::Answer::yes)
            book_add_stop = 1;
        return;
    }
    // A no goes on with the changes unsaved; cancel, or a save that does not succeed, ends the
    // command before the add dialog.
    if (book_modified()) {
        // A book still called book_new_name has no file yet. This changes only the wording of the
        // question.
        const bool has_file = book_edit_path != book_new_name;
        const platform::Answer a = platform::show_message(
            platform::MessageKind::question, platform::Buttons::yes_no_cancel,
            has_file ? "追加前に、定跡を上書き保存しますか？" : "追加前に、定跡を保存しますか？",
            "定跡ファイルの追加");
        if (a == platform::Answer::cancel) return;
        if (a == platform::Answer::yes && !book_edit_save()) return;
    }
    // Built from the stored options, with the move count and comment choice taken from their
    // settings. Only these two are written back, and only after the dialog is accepted.
    book_add_options_t options = book_add_options;
    options.moves = book_add_moves;
    options.comments = book_add_comments != 0;
    CAddToBookDlg dialog(main_frame, options);
    if (platform::run_modal(dialog, "定跡・棋譜ファイルから追加") != QDialog::Accepted) return;
    options = dialog.values();
    book_add_moves = options.moves;
    book_add_comments = options.comments ? 1 : 0;
    {
        // The inner block ends the scope before the windows are refreshed, so menus and cursor are
        // back to normal by then.
        BookWorkScope work;
        book_add_run(options, dialog.priority());
    }
    if (main_frame) main_frame->UpdateCommandUi();
    refresh_record_window();
    book_window_refresh();
    update_frame_title();
}

void install_book_commands(CMainFrame* frame) {
    // The title names the edited book and marks it while it has unsaved changes.
    static bool title_added = false;
    // Title sources are added to a list rather than replaced, so this guard keeps a second
    // installation from adding the same one again.
    if (!title_added) {
        title_added = true;
        add_title_source([](TitleState& s) {
            s.book_path = book_edit_path;
            s.book_modified = book_store.nodes.empty() ? 0 : static_cast<int>(book_modified());
        });
    }
    // The frame pointer is captured as it is, so the frame has to outlive every use of this hook.
    book_ui.window_open = [frame] { book_window_open(frame); };
    book_ui.window_close = [] { book_window_close(); };
    book_ui.window_refresh = [] {
        book_window_refresh();
        refresh_record_window();
    };
    book_ui.comments_changed = [] { refresh_comments(); };
    book_ui.wait_cursor = wait_cursor;
    book_ui.ask_book_path = [] { return AskBookPath(); };
    // A book without a file is reported to the shell as an empty path, not by its placeholder
    // name.
    shell_hooks.book_file = [] {
        return book_edit_path == book_new_name ? std::string() : book_edit_path;
    };
    shell_hooks.save_book_as = book_edit_save_as;
    // The settings sheets check and choose book files through the book's own reader.
    settings::book_teai_reader = book_read_teai;
    // False covers both a cancelled save question and a book that could not be opened.
    shell_hooks.open_book = [](const std::string& path) {
        if (!record_may_go()) return false;
        const bool ok = book_open_file_command(path) == 0;
        refresh_record_window();
        return ok;
    };
    shell_hooks.position_listeners.push_back(follow_reference);
    shell_hooks.end_book_reference = [] { book_ref_end(); };
    // A negative move number stands for the end of the line.
    replay_hooks.book_go_to = [](int n) {
        if (n < 0)
            book_edit_go_end();
        else
            book_edit_go_to_move(n);
        refresh_record_window();
    };

    set_command_handler(cmd::book_new, [] { NewBook(); });
    set_command_handler(cmd::book_edit, [] { EditBook(); });
    set_command_handler(cmd::book_search, [] { SearchBookPosition(false); });
    set_command_handler(cmd::book_search_similar, [] { SearchBookPosition(true); });
    set_command_handler(cmd::book_reference, [] { ToggleBookReference(); });
    set_command_handler(cmd::book_tree, [] { CopyBookTreeDiagram(); });
    set_command_handler(cmd::book_add, [] { AddToBook(); });
    // In book editing the bookmarks are the book's; elsewhere the record's command runs.
    set_command_handler(cmd::bookmark_go, [record_jump = command_handler(cmd::bookmark_go)] {
        // record_jump holds the handler registered at the moment of installation, so the record's
        // command must be registered earlier. Without one, the command does nothing outside book
        // editing.
        if (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held)
            GoToBookBookmark();
        else if (record_jump)
            record_jump();
    });
    // In book editing the file menu's save commands write the book.
    set_command_handler(cmd::save, [] {
        if (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held)
            book_edit_save();
        else
            save_record_overwrite();
    });
    // Save as offers the book's filter among the record formats while a book is edited.
    set_command_handler(cmd::save_as, [] { save_record_as(); });
}

}  // namespace quendo::app
