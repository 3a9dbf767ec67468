// The book window and the book dialogs on a small book: rows, clicks, the popup, closing
// with unsaved changes, the dialogs' values and the tree diagram on the clipboard.
#include "book/ui/book_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "app/book_commands.h"
#include "app/commands.h"
#include "book/book_bookmarks.h"
#include "book/book_editor.h"
#include "book/book_fixture.h"
#include "book/book_tree_text.h"
#include "book/ui/book_dialogs.h"
#include "platform/codec.h"
#include "play/apply_move.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "search/run_time.h"
#include "settings/env_file.h"
#include "shell/board_edit_ops.h"
#include "shell/command_ids.h"

namespace quendo::test {
namespace {

// Every test starts in book editing with the window open on a new book whose root has two replies.
// The window is opened and closed through the book_ui hooks, so the book commands drive the real
// widget just as they would in the program.
class BookWindow : public BookTest {
  protected:
    // The order matters: the defaults are restored before the test's own settings, which they
    // could otherwise overwrite, and the hooks are set before book_new_command, whose call to
    // window_open creates the window asserted next.
    void SetUp() override {
        BookTest::SetUp();
        settings::restore_default_settings();
        book_max_positions = 2000;
        notation_style = 2;
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        shell_hooks = ShellHooks{};
        book_ui = book_ui_hooks{};
        book_ui.window_open = [] { app::book_window_open(nullptr); };
        book_ui.window_close = [] { app::book_window_close(); };
        book_ui.window_refresh = [] { app::book_window_refresh(); };
        ASSERT_EQ(book_new_command(0), 0);
        ASSERT_NE(app::book_window, nullptr);
        // The height is given in rows, so the rows used by the tests, up to row 5, lie inside the
        // window whatever the font.
        app::book_window->resize(300, 22 * app::book_window->row_height());
        // 7六歩 and 2六歩 at the start.
        for (const char* m : {"+7776FU", "+2726FU"}) {
            // Each move is played and then taken back, so both become children of the root, in
            // this order. Without the take-back the second move would be registered below the
            // first. The editor is left standing on the root at move 0.
            ASSERT_EQ(book_edit_move(move_of(m), 0), 0);
            ASSERT_EQ(book_edit_move(take_back_one << 8, 0), 0);
        }
    }
    // Tests end in different states: still editing, in reference mode, or with the window already
    // closed. The No is scripted before book_edit_finish because the unsaved moves from SetUp
    // raise the save question. The hooks are cleared last, since ending a mode may still call
    // them.
    void TearDown() override {
        backend.script_answers({platform::Answer::no});
        if (app_mode == shell_mode::book_editing) book_edit_finish();
        book_ref_end();
        app::book_window_close();
        book_ui = book_ui_hooks{};
        shell_hooks = ShellHooks{};
        app_mode = shell_mode::normal;
        settings::restore_default_settings();
        BookTest::TearDown();
    }
    // One pixel below the row's top edge, so the point falls inside the row: with a row height of
    // 20, row 3 gives 61.
    static int y_of(int row) { return row * app::book_window->row_height() + 1; }
    // A click at this x turns the mark of the row's move, while the tests click at x = 1 to play
    // the move.
    static int mark_x() { return 5 * app::book_window->char_width(); }
};

TEST_F(BookWindow, ClicksPlayMovesAndTurnMarks) {
    app::CBookWnd& w = *app::book_window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("定跡 2 / 2000手"));
    EXPECT_FALSE(w.grab().isNull());
    // Row 1 is the root's second move, hence index 1 in book_mark_of. The fourth click lands on
    // book_good and the fifth on book_bad, so the two checks fix both where the cycle wraps and
    // which way it runs.
    for (int i = 0; i < 4; ++i) w.LeftClick(mark_x(), y_of(1));
    EXPECT_EQ(book_mark_of(book_root(), 1), book_good) << "four clicks go round";
    w.LeftClick(mark_x(), y_of(1));
    EXPECT_EQ(book_mark_of(book_root(), 1), book_bad);
    busy_state = busy_kind::searching;
    w.LeftClick(1, y_of(0));
    EXPECT_EQ(cur_move_no, 0) << "busy: only a beep";
    busy_state = busy_kind::idle;
    // The same click that was refused while searching now plays the move, which shows that
    // busy_state alone made the difference. The board and book_editor_node advance together to the
    // root's first child.
    w.LeftClick(1, y_of(0));
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(book_editor_node, book_child(book_root(), 0));
    // The window now lists the replies of the new node, which has none, so row 3 holds no move.
    w.LeftClick(1, y_of(3));
    EXPECT_EQ(cur_move_no, 1) << "an empty row plays nothing";
}

TEST_F(BookWindow, PopupOffersWhatTheRowAllowsAndDeletes) {
    app::CBookWnd& w = *app::book_window;
    // Row 0 is already at the top, so it offers the move to the end and the deletion, while a row
    // without a move offers nothing.
    auto first = w.ContextItems(y_of(0));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].second.startsWith(QStringLiteral("末尾へ(&B) ")));
    EXPECT_TRUE(first[1].second.startsWith(QStringLiteral("削除(&D) ")));
    EXPECT_TRUE(w.ContextItems(y_of(5)).empty());
    // OnCommand receives just the command, so the row it acts on comes from the preceding
    // ContextItems call. That is why the result is dropped here and why the call is repeated
    // before each command.
    w.ContextItems(y_of(1));
    w.OnCommand(app::CBookWnd::kTop);
    // 2六歩 was in row 1 and goes to square 26, so finding 26 in the first move shows that the two
    // rows changed places.
    EXPECT_EQ(book_root()->moves[0].to, 26);
    w.ContextItems(y_of(0));
    backend.script_answers({platform::Answer::no});
    w.OnCommand(app::CBookWnd::kDelete);
    // The count leaves out the root: two replies give 2, the refused deletion keeps 2 and the
    // confirmed one leaves 1.
    EXPECT_EQ(book_count_nodes(), 2);
    w.ContextItems(y_of(0));
    backend.script_answers({platform::Answer::yes});
    w.OnCommand(app::CBookWnd::kDelete);
    EXPECT_EQ(book_count_nodes(), 1);
    EXPECT_TRUE(messages().back().ends_with("以降を削除しますか？")) << messages().back();
}

TEST_F(BookWindow, CloseWithCancelKeepsEditingAndNoEndsIt) {
    // The two moves from SetUp are unsaved, so closing asks first. Cancel vetoes the close and
    // makes QWidget::close return false. The book has no file yet, so the question shows the
    // placeholder name for a new book.
    backend.script_answers({platform::Answer::cancel});
    EXPECT_FALSE(app::book_window->close());
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    EXPECT_EQ(messages().back(), "定跡((新規定跡))を保存しますか？");
    backend.script_answers({platform::Answer::no});
    EXPECT_TRUE(app::book_window->close());
    EXPECT_EQ(app_mode, shell_mode::normal);
    // The global pointer is reset by the close, so it must be read again and not kept across it.
    EXPECT_EQ(app::book_window, nullptr);
}

TEST_F(BookWindow, ReferenceModeShowsNotRegisteredOffTheBook) {
    const std::string path = make_temp_dir() + "ref.QJ2";
    // The path goes both into the book table and to the save hook, so that the book opened for
    // reference is the one written here. Editing has to be left before reference mode can start.
    book_file_table[0] = path;
    book_ui.ask_book_path = [&] { return path; };
    ASSERT_TRUE(book_edit_save());
    book_edit_leave();
    position_after({"+7776FU"});
    ASSERT_EQ(book_ref_start(), 0);
    ASSERT_NE(app::book_window, nullptr);
    // After 7六歩 the board stands on a registered position, so there is a node to show.
    EXPECT_TRUE(book_window_lines().has_node);
    ASSERT_EQ(play("-3334FU"), 0);
    // play changes the record and board, and book_ref_move then tells the reference which move was
    // made. 3四歩 is not in the book, so the node is lost while the window stays open. The grab
    // below makes the window paint itself in that state.
    book_ref_move(move_word(33, 34));
    EXPECT_FALSE(book_window_lines().has_node);
    EXPECT_FALSE(app::book_window->grab().isNull());
    EXPECT_TRUE(app::book_window->close());
    EXPECT_EQ(book_reference_mode, 0);
}

TEST_F(BookWindow, BookmarkJumpPutsTheEditorOnTheChosenNode) {
    // Children keep the order in which SetUp registered them: child 1 is the position after 2六歩
    // and child 0 the one after 7六歩. The bookmarks are set in the opposite order, so a jump that
    // confused the bookmark's index with the child's would land on the wrong node.
    book_node* gote_pawn = book_child(book_root(), 1);
    book_node* sente_pawn = book_child(book_root(), 0);
    ASSERT_EQ(book_bookmark_set(book_index_of(gote_pawn), "居飛車"), 0);
    ASSERT_EQ(book_bookmark_set(book_index_of(sente_pawn), "振飛車"), 0);
    // Built directly and not run, to check the names it lists and that the first one is selected
    // by default.
    app::CBookmarkJumpDg dialog(nullptr, {"居飛車", "振飛車"});
    EXPECT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.choice(), 0);

    backend.script_dialogs({0});
    app::GoToBookBookmark();
    EXPECT_EQ(book_editor_node, book_root()) << "cancelled";
    backend.script_dialogs({1});  // OK on the first name
    app::GoToBookBookmark();
    // Accepting without touching the list takes entry 0, 居飛車, which was set on child 1. The board
    // must follow: 2六歩 leaves a sente pawn on square 26 after one move.
    EXPECT_EQ(book_editor_node, gote_pawn);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(ply_board[0][26], sente | kind_pawn) << "the board shows the bookmark's position";
}

TEST_F(BookWindow, ReferenceModeEndsWhenBoardEditingOrAGameBegins) {
    app::install_book_commands(nullptr);
    const std::string path = make_temp_dir() + "ref.QJ2";
    book_file_table[0] = path;
    book_ui.ask_book_path = [&] { return path; };
    ASSERT_TRUE(book_edit_save());
    book_edit_leave();
    // With the record marked as unmodified, unsaved moves play no part in the mode changes below.
    kifu_set_modified(0);
    ASSERT_EQ(book_ref_start(), 0);
    begin_board_edit();
    EXPECT_EQ(app_mode, shell_mode::editing);
    EXPECT_EQ(book_reference_mode, 0);
    EXPECT_EQ(app::book_window, nullptr);
    end_board_edit();

    // The board edit ended reference mode, so it has to be started again before the game's start
    // can be seen to end it too.
    ASSERT_EQ(book_ref_start(), 0);
    player_type = {0, 0};
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(book_reference_mode, 0);
    EXPECT_EQ(app::book_window, nullptr);
    end_game();
    // The handlers installed at the top are global and would otherwise stay in place for later
    // tests.
    app::clear_command_handlers();
}

TEST_F(BookWindow, DialogsGiveTheirValues) {
    book_add_options_t o;
    // The format is kept while its control is disabled: 1 goes in here in file mode and comes out
    // again below once folder mode is on.
    o.format = 1;
    app::CAddToBookDlg add(nullptr, o);
    EXPECT_FALSE(add.format_enabled()) << "file mode";
    add.set_folder_mode(true);
    EXPECT_TRUE(add.format_enabled());
    add.set_path(QStringLiteral("/tmp/kifu"));
    add.set_priority(true);
    EXPECT_TRUE(add.values().folder);
    EXPECT_EQ(add.values().format, 1);
    EXPECT_EQ(add.values().last_folder, "/tmp/kifu");
    EXPECT_TRUE(add.priority());

    app::CPositionInfoDlg info(nullptr, 5, true, false, 3);
    EXPECT_EQ(info.eval_box()->itemText(5), QStringLiteral("下手優勢"));
    EXPECT_EQ(info.eval(), 5);
    EXPECT_TRUE(info.file1());

    // The options travel as one number through the check boxes: 4 is a single bit and 7 is three,
    // so both a lone option and a combination must survive.
    EXPECT_EQ(app::CSimilarSearchDlg(nullptr, 4).options(), 4);
    EXPECT_EQ(app::CSimilarSearchDlg(nullptr, 7).options(), 7);

    std::array<std::string, 10> paths{};
    const std::string kyo = make_temp_dir() + "kyo.QJ2";
    // A book image with handicap 1. The dialog starts at handicap 0 and refuses it, then takes it
    // once set to 1 and stores the path under that handicap's index.
    ASSERT_TRUE(write_file(kyo, image({node_of({})}, 1)));
    app::CTeaiDlg teai_dialog(nullptr, QStringLiteral("定跡編集の開始"), false, 0, paths);
    EXPECT_FALSE(teai_dialog.choose_file(kyo));
    EXPECT_EQ(messages().back(), "このファイルは、手合割が違います。");
    teai_dialog.set_handicap(1);
    EXPECT_TRUE(teai_dialog.choose_file(kyo));
    EXPECT_EQ(teai_dialog.paths()[1], kyo);
}

TEST_F(BookWindow, TreeDiagramGoesToTheClipboardThroughThePlatform) {
    backend.set_clipboard("before");
    book_tree_options = {};
    // Computed before the command runs, from the same node and options, so the clipboard can be
    // compared with the whole text.
    const std::string expected = book_tree_text(book_editor_node, book_tree_options);
    backend.script_dialogs({0});
    app::CopyBookTreeDiagram();
    EXPECT_EQ(backend.clipboard_text(), "before") << "cancelled";
    backend.script_dialogs({1});
    app::CopyBookTreeDiagram();
    EXPECT_EQ(backend.clipboard_text(), expected);
    EXPECT_EQ(backend.last_status(), "クリップボードへ定跡の樹状図を出力しました。");
    EXPECT_EQ(book_tree_running, 0);
}

// A stop request that arrives while the window is served during the walk: the menu's stop
// item is offered, the other book commands are refused, and the partial text still goes out.
TEST_F(BookWindow, TreeDiagramServesTheWindowAndStopsOnTheMenuItem) {
    // The hook is a plain function pointer, so its lambda can capture nothing and reports through
    // statics. They are reset by hand because a static's initialiser runs once, even when the test
    // is repeated.
    static bool stop_offered = false, edit_refused = false;
    stop_offered = edit_refused = false;
    backend.set_pump_hook(
        [](void*) {
            // Once the stop is requested, later pumps must not call the command again.
            if (user_abort != 0) return;
            stop_offered = app::command_ui(cmd::book_tree).text == "樹状図出力の中止(&Q)";
            edit_refused = !app::command_ui(cmd::book_edit).enabled;
            app::CopyBookTreeDiagram();  // the menu item, now the stop
        },
        nullptr);
    book_tree_options = {};
    backend.script_dialogs({1});
    app::CopyBookTreeDiagram();
    backend.set_pump_hook(nullptr, nullptr);
    EXPECT_TRUE(stop_offered);
    EXPECT_TRUE(edit_refused);
    const std::string text = backend.clipboard_text();
    EXPECT_NE(text.find("定跡樹状図"), std::string::npos) << text;
    EXPECT_NE(text.find("形勢記号："), std::string::npos) << "the legend follows the cut";
    EXPECT_EQ(text.find("７六歩"), std::string::npos) << "stopped before the first move";
    EXPECT_EQ(book_tree_running, 0);
    // The stop flag must be down again, or the next long operation would see a stop nobody asked
    // for.
    EXPECT_EQ(user_abort, 0);
}

TEST_F(BookWindow, AddServesTheWindowAndItsMenuItemStopsIt) {
    const std::string dir = make_temp_dir();
    // The assertion returns from the lambda on failure, so the lambda must return void.
    const auto kif = [&dir](const std::string& name, const std::string& moves) {
        ASSERT_TRUE(write_file(dir + name, codec::to_cp932("手合割：平手\n" + moves)));
    };
    kif("a.kif", "   1 ５六歩(57)\n   2 ３四歩(33)\n");
    kif("b.kif", "   1 １六歩(17)\n");
    book_add_options = {};
    book_add_options.folder = true;
    book_add_options.path = book_add_options.last_folder = dir;
    static int pumps = 0;
    static bool stop_offered = false;
    pumps = 0;
    stop_offered = false;
    backend.set_pump_hook(
        [](void*) {
            // Acts on the first pump alone, so the stop is asked for once and uses up one scripted
            // answer.
            if (++pumps != 1) return;
            stop_offered = app::command_ui(cmd::book_add).text == "追加の中止(&Q)";
            app::AddToBook();  // the stop question, answered Yes
        },
        nullptr);
    // No to saving the book first; Yes to the stop.
    backend.script_answers({platform::Answer::no, platform::Answer::yes});
    backend.script_dialogs({1});
    app::AddToBook();
    backend.set_pump_hook(nullptr, nullptr);
    EXPECT_TRUE(stop_offered);
    EXPECT_EQ(messages().back(), "中止しますか？\n（中止まで少し時間がかかります）");
    // The two moves from SetUp plus ５六歩 make 3. A full run would also add ３四歩 and １六歩 and give 5.
    EXPECT_EQ(book_count_nodes(), 3) << "one move of a.kif, nothing after the stop";
    EXPECT_EQ(book_add_running, 0);
    EXPECT_EQ(book_add_stop, 0);
}

TEST_F(BookWindow, BookSaveAsAddsTheExtensionAndAsksBeforeReplacing) {
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "old.qj2", "x"));
    // The chooser hands these out in order. The first call takes joseki.txt, whose own ending is
    // kept with .qj2 added. The second call takes old.qj2, which exists, and after the No goes on
    // to b.QJ2, accepted as it is because the extension matches in either case.
    backend.script_files({dir + "joseki.txt", dir + "old.qj2", dir + "b.QJ2"});
    EXPECT_EQ(app::AskBookPath(), dir + "joseki.txt.qj2");
    backend.script_answers({platform::Answer::no});
    EXPECT_EQ(app::AskBookPath(), dir + "b.QJ2") << "No chooses again";
    EXPECT_EQ(messages().back(), "同名の定跡(" + dir + "old.qj2)があります。書き換えますか？");
}

}  // namespace
}  // namespace quendo::test
