// Walking through the book in book editing and through the record in the normal mode, by the
// doors a person uses: moves clicked on the board, the keys of the view, Ctrl+B, the
// book-editing popup menu and the replay toolbar.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>

#include "app/commands.h"
#include "app/main_view.h"
#include "app/record_window.h"
#include "book/book_editor.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "platform/files.h"
#include "platform/qt/modal_dialog.h"
#include "play/replay.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "program/shell_hooks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class BookWalk : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        // The replay timer ticks at every message served, so a timed run goes straight on.
        backend.set_pump_hook([](void* b) { static_cast<decltype(backend)*>(b)->fire_timer(1); },
                              &backend);
    }
    void TearDown() override {
        backend.set_pump_hook(nullptr, nullptr);
        backend.script_answers({platform::Answer::no});
        book_edit_finish();
        ShellTest::TearDown();
    }
    // 新規定跡 with the handicap dialog accepted as it opens (even game).
    void new_book() {
        backend.script_dialogs({1});
        ASSERT_TRUE(app::run_command(cmd::book_new));
        ASSERT_EQ(app_mode, shell_mode::book_editing);
    }
    void click(int square) {
        const view_point p = square_image_pos(square);
        const QPointF at(p.x + cell_w / 2, p.y + cell_h / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(view, &e);
        }
    }
    void move(int from, int to) {
        click(from);
        click(to);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
    }
    // The key's action of the main window, as its shortcut triggers it.
    void shortcut(const QKeySequence& keys) {
        for (QAction* a : application->frame()->findChildren<QAction*>())
            if (a->shortcut() == keys) return a->trigger();
        FAIL() << "no action for " << keys.toString().toStdString();
    }
    QAction* replay_button(int id) {
        application->frame()->UpdateCommandUi();
        for (QToolBar* bar : application->frame()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->data().toInt() == id) return a;
        return nullptr;
    }
    // The book node of the record's position, found from the root along the record.
    static const book_node* node_along(const std::vector<int>& moves, std::size_t n) {
        const book_node* node = book_root();
        for (std::size_t i = 0; i < n && node; ++i) {
            const book_node* next = nullptr;
            for (int e = 0; e < book_entries; ++e)
                if (book_child(node, e) && node->moves[e].to == moves[i])
                    next = book_child(node, e);
            node = next;
        }
        return node;
    }
    QWidget* view = nullptr;
};

TEST_F(BookWalk, TakeBackKeysMenuAndToolbarWalkTheBookBack) {
    new_book();
    move(77, 76);
    move(33, 34);
    move(27, 26);
    ASSERT_EQ(cur_move_no, 3);
    const std::vector<int> line = {76, 34, 26};
    ASSERT_EQ(book_editor_node, node_along(line, 3));
    // The clicked moves went through the game's advance: its key record holds move 3.
    compute_hash();
    ASSERT_GE(move_hash_table.size(), 4u);
    EXPECT_EQ(move_hash_table[3].stored, zobrist_key.stored);

    shortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(book_editor_node, node_along(line, 2));

    // The popup offers １手戻す while a move can be taken back; choosing it runs the command.
    const view_point empty = square_image_pos(55);
    std::vector<view_menu_item> items = view_right_down(empty.x + 2, empty.y + 2, {});
    view_right_up();
    ASSERT_TRUE(std::any_of(items.begin(), items.end(),
                            [](const view_menu_item& i) { return i.id == cmd::back_one; }));
    ASSERT_TRUE(app::run_command(cmd::back_one));
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(book_editor_node, node_along(line, 1));

    key(Qt::Key_End);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(book_editor_node, node_along(line, 3));
    key(Qt::Key_Home);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(book_editor_node, book_root());
    EXPECT_EQ(kifu_length(), 3) << "the record keeps the line";

    // The replay toolbar, forward and back, one step and all the way.
    for (int id : {cmd::replay_forward, cmd::replay_end}) {
        QAction* b = replay_button(id);
        ASSERT_TRUE(b && b->isEnabled()) << id;
        b->trigger();
    }
    EXPECT_EQ(cur_move_no, 3);
    QAction* back = replay_button(cmd::replay_back);
    ASSERT_TRUE(back && back->isEnabled());
    back->trigger();
    EXPECT_EQ(book_editor_node, node_along(line, 2));
    QAction* run_back = replay_button(cmd::replay_back_run);
    ASSERT_TRUE(run_back && run_back->isEnabled());
    run_back->trigger();
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(book_editor_node, book_root());
    EXPECT_FALSE(replay_button(cmd::replay_start)->isEnabled()) << "nothing to take back";
    EXPECT_EQ(book_count_nodes(), 3) << "walking registers nothing";
}

// The title names the edited book; a new book is first offered in the user's data folder.
TEST_F(BookWalk, TitleNamesTheBookAndANewBookIsSavedInTheUsersFolder) {
    new_book();
    const auto title = [this] { return application->frame()->windowTitle().toStdString(); };
    EXPECT_EQ(title(), "(新規定跡) - Quendo（定跡編集中）");
    move(77, 76);
    EXPECT_EQ(title(), "(新規定跡) - Quendo（定跡編集中）") << "a new book has no mark";
    backend.script_files({settings + "mine"});
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(backend.last_file_request().folder, settings);
    EXPECT_TRUE(files::exists(settings + "mine.qj2"));
    EXPECT_EQ(title(), "mine.qj2 - Quendo（定跡編集中）");
    move(33, 34);
    EXPECT_EQ(title(), "mine.qj2 * - Quendo（定跡編集中）");
}

TEST_F(BookWalk, BranchCommandsStopWhereTheBookBranches) {
    new_book();
    move(77, 76);
    move(33, 34);
    move(27, 26);
    key(Qt::Key_S);  // one step back to 3四歩
    key(Qt::Key_S);
    ASSERT_EQ(cur_move_no, 1);
    move(83, 84);  // a second answer to 7六歩
    move(27, 26);
    ASSERT_EQ(cur_move_no, 3);
    const book_node* after_76 = node_along({76}, 1);
    ASSERT_EQ(book_edit_child_count(1), 2);

    ASSERT_TRUE(app::run_command(cmd::back_to_branch));  // 前の分岐まで戻す
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(book_editor_node, after_76);
    key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(book_editor_node, book_root());
    key(Qt::Key_Right, Qt::ShiftModifier);  // to the next branch: 7六歩 offers two
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(book_editor_node, after_76);
    // The digit keys follow the node's entries: the second answer is 8四歩.
    key(Qt::Key_2);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(ply_board[0][83], 0);
    EXPECT_NE(ply_board[0][84], 0) << "gote's pawn went to 84";
    // A plain arrow stays a pointer key: the walk does not move.
    key(Qt::Key_Left);
    EXPECT_EQ(cur_move_no, 2);
}

// The record window in book editing, as the person sees it: the heading names the column
// 分岐数, and each move's line ends with "→ n" when the position before the move has n book
// moves to choose from (two or more), blanks otherwise; in both formats. The shipped
// even-game book opens with three moves (▲7六歩, ▲2六歩, ▲5六歩).
TEST_F(BookWalk, RecordWindowCountsTheBookMovesBeforeEachMove) {
    book_file_table[0] = source_dir() + "resources/定跡/平手.QJ2";
    backend.script_dialogs({1});  // 定跡編集の開始, accepted as it opens: the even game
    ASSERT_TRUE(app::run_command(cmd::book_edit));
    ASSERT_EQ(app_mode, shell_mode::book_editing);
    move(77, 76);  // ▲7六歩: three book moves at the start
    move(83, 84);  // △8四歩: two answers to ▲7六歩 (△8四歩, △3四歩)
    move(79, 68);  // ▲6八銀: three moves after △8四歩 (▲6八銀, ▲2六歩, ▲6六歩)
    move(33, 34);  // △3四歩: the book's only answer to ▲6八銀
    ASSERT_EQ(cur_move_no, 4);
    EXPECT_FALSE(book_modified()) << "every move was the book's own";
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        record_window_format = format;
        app::refresh_record_window();
        const std::vector<QString> lines = app::record_window->ShownLines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0].toStdString(), " == 開始局面 ==    分岐数");
        EXPECT_TRUE(lines[1].startsWith("  1") && lines[1].endsWith("→ 3"))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[2].endsWith("→ 2")) << lines[2].toStdString();
        EXPECT_TRUE(lines[3].endsWith("→ 3")) << lines[3].toStdString();
        EXPECT_TRUE(lines[4].endsWith("    ") && !lines[4].contains("→")) << lines[4].toStdString();
    }
    record_window_format = 0;
}

// 定跡編集の開始, as the menu command shows it: the book file's box shows a usual path whole,
// not only its end ("ources/定跡/平手.QJ2").
TEST_F(BookWalk, EditDialogShowsTheBookPathWhole) {
    book_file_table[0] = "/home/someone/.local/share/quendo/定跡/平手.QJ2";
    bool shown = false;
    platform::scripted_dialog_filler = [&](QDialog& dialog, const std::string& name) {
        ASSERT_EQ(name, "定跡編集の開始");
        dialog.show();
        QApplication::processEvents();
        const QLineEdit* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->text().toStdString(), book_file_table[0]);
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8)
            << edit->width();
        shown = true;
    };
    backend.script_dialogs({2});  // then cancelled
    app::run_command(cmd::book_edit);
    platform::scripted_dialog_filler = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(app_mode, shell_mode::normal);
}

// 定跡参照し、外れるまで進める from the popup: reference mode starts and the record runs while
// its moves are in the book; then the popup offers 定跡から外れるまで進める.
TEST_F(BookWalk, ReferenceRunStopsWhereTheRecordLeavesTheBook) {
    new_book();
    move(77, 76);
    move(33, 34);
    const std::string path = settings + "ref.qj2";
    book_file_table[0] = path;
    backend.script_files({path});
    ASSERT_TRUE(app::run_command(cmd::save));
    backend.script_answers({platform::Answer::no});
    ASSERT_TRUE(book_edit_finish());
    ASSERT_EQ(app_mode, shell_mode::normal);

    kifu_go_to_start();
    for (auto [from, to] : {std::pair{77, 76}, {33, 34}, {27, 26}, {83, 84}})
        ASSERT_EQ(play_board_move(from, to), 0);
    kifu_go_to_start();
    const view_point empty = square_image_pos(55);
    auto offered = [&](int id) {
        const std::vector<view_menu_item> items = view_right_down(empty.x + 2, empty.y + 2, {});
        view_right_up();
        return std::any_of(items.begin(), items.end(),
                           [id](const view_menu_item& i) { return i.id == id; });
    };
    ASSERT_TRUE(offered(cmd::book_reference_run));
    ASSERT_TRUE(app::run_command(cmd::book_reference_run));
    EXPECT_EQ(book_reference_mode, 1);
    EXPECT_EQ(cur_move_no, 2) << "2六歩 is not in the book";

    ASSERT_TRUE(offered(cmd::forward_in_book));
    EXPECT_FALSE(offered(cmd::book_reference_run));
    kifu_go_to_start();
    notify_position_changed();
    ASSERT_TRUE(app::run_command(cmd::forward_in_book));
    EXPECT_EQ(cur_move_no, 2);
    app::run_command(cmd::book_reference);  // F5 ends it
    EXPECT_EQ(book_reference_mode, 0);
}

// Ctrl+B in a game between people takes one move back as a game move.
TEST_F(BookWalk, CtrlBInAGameBetweenPeopleTakesOneMoveBack) {
    player_type = {0, 0};
    teai = 0;
    backend.script_dialogs({1});
    ASSERT_TRUE(app::run_command(cmd::new_game));
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    move(33, 34);
    ASSERT_EQ(cur_move_no, 2);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_NE(ply_board[0][33], 0) << "gote's pawn is back";
    app::run_command(cmd::interrupt);
}

// The normal mode's run and branch keys, on a record with a variation at move 2.
TEST_F(BookWalk, NormalModeRunAndBranchKeys) {
    app_mode = shell_mode::normal;
    ASSERT_EQ(play_board_move(77, 76), 0);
    ASSERT_EQ(play_board_move(33, 34), 0);
    ASSERT_EQ(play_board_move(27, 26), 0);
    ASSERT_EQ(play_board_move(83, 84), 0);
    kifu_modosu_to(1);
    ASSERT_EQ(play_board_move(83, 84), 0);  // the variation at move 2
    kifu_go_to_start();
    app_mode = shell_mode::normal;
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);  // 次の分岐まで進む
    EXPECT_EQ(cur_move_no, 1);
    key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);  // 前の分岐まで戻る
    EXPECT_EQ(cur_move_no, 0);
    // 連続再生 pauses before the branch, and Space goes on past it to the end of the line.
    key(Qt::Key_F);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(backend.last_status(), replay_pause_text);
    key(Qt::Key_Space);
    EXPECT_EQ(cur_move_no, 4);
    key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cur_move_no, 1);
    key(Qt::Key_A);  // 連続して戻す
    EXPECT_EQ(cur_move_no, 0);
    // With Shift held a run does not pause.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(cur_move_no, 4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(cur_move_no, 0);
}

}  // namespace
}  // namespace quendo::test
