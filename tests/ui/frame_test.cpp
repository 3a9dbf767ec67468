#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <set>
#include <thread>

#include "app/branch_window.h"
#include "app/clipboard_commands.h"
#include "app/commands.h"
#include "app/comment_window.h"
#include "app/dialogs.h"
#include "app/main_view.h"
#include "app/record_window.h"
#include "app/shell_commands.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "play/replay.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/board_mouse.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"
#include "support/scoped_globals.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class Frame : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        backend.clear();
    }
    app::CMainFrame& frame() { return *application->frame(); }
};

// The floating windows belong to the main window (tool windows over it, which the window
// manager keeps above their owner) and are raised after it is shown, so that they open on
// top of it rather than under it. Which window is really on top is the window manager's:
// offscreen only the order of the calls can be seen.
class FloatingWindows : public ShellTest, public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == frame_of(watched))
            log.push_back("frame shown");
        if (event->type() == QEvent::ZOrderChange) {
            if (watched == app::record_window) log.push_back("record raised");
            if (watched == app::comment_window) log.push_back("comment raised");
        }
        return false;
    }
    static QObject* frame_of(QObject* o) { return dynamic_cast<app::CMainFrame*>(o); }
    std::vector<std::string> log;
};

TEST_F(FloatingWindows, OwnedByTheMainWindowAndRaisedAfterItIsShown) {
    record_window_shown = 1;
    comment_display = 2;
    qApp->installEventFilter(this);
    start({"/cd"});
    qApp->removeEventFilter(this);
    app::CMainFrame* frame = application->frame();
    ASSERT_TRUE(app::record_window && app::record_window->isVisible());
    ASSERT_TRUE(app::comment_window && app::comment_window->isVisible());
    for (QWidget* w :
         {static_cast<QWidget*>(app::record_window), static_cast<QWidget*>(app::comment_window),
          static_cast<QWidget*>(app::branch_window)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowType(), Qt::Tool);
        EXPECT_EQ(w->parentWidget(), frame);
    }
    EXPECT_EQ(app::record_window->windowHandle()->transientParent(), frame->windowHandle());
    const auto shown = std::find(log.begin(), log.end(), "frame shown");
    ASSERT_NE(shown, log.end());
    EXPECT_NE(std::find(shown, log.end(), "record raised"), log.end());
    EXPECT_NE(std::find(shown, log.end(), "comment raised"), log.end());
}

TEST_F(Frame, DisabledCommandDoesNothing) {
    EXPECT_FALSE(app::run_command(cmd::resign));  // no game
    EXPECT_TRUE(backend.events().empty());
    EXPECT_FALSE(frame().menu_action(cmd::resign)->isEnabled());
    busy_state = busy_kind::searching;
    frame().UpdateCommandUi();
    EXPECT_FALSE(frame().menu_action(cmd::open)->isEnabled());
    EXPECT_FALSE(frame().toolbar_action(cmd::open)->isEnabled());
    EXPECT_FALSE(app::run_command(cmd::about));
    busy_state = busy_kind::idle;
}

TEST_F(Frame, RulesReadTheReplayHandicapAndBoardStateOfTheOtherSubsystems) {
    frame().UpdateCommandUi();
    ASSERT_TRUE(frame().menu_action(cmd::exit)->isEnabled());
    ASSERT_TRUE(frame().menu_action(cmd::book_reference)->isEnabled());
    // A continuous replay blocks the exit item and the file commands.
    shell_hooks.replay_running = [] { return true; };
    frame().UpdateCommandUi();
    EXPECT_FALSE(frame().menu_action(cmd::exit)->isEnabled());
    EXPECT_FALSE(frame().menu_action(cmd::open)->isEnabled());
    EXPECT_FALSE(app::run_command(cmd::exit));
    shell_hooks.replay_running = nullptr;
    // The book has no handicap "other"; the rotation shows as the check mark.
    teai = 10;
    rotated_board = 1;
    frame().UpdateCommandUi();
    EXPECT_FALSE(frame().menu_action(cmd::book_reference)->isEnabled());
    EXPECT_TRUE(frame().menu_action(cmd::rotate)->isChecked());
    teai = 0;
    rotated_board = 0;
}

TEST_F(Frame, AboutAndHelpRun) {
    app::run_command(cmd::about);
    EXPECT_EQ(backend.dialogs(), (std::vector<std::string>{"Quendoについて"}));
    app::run_command(cmd::help);
    auto events = backend.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, platform::RecordedEvent::Type::document);
    EXPECT_EQ(events.back().text, source_dir() + "resources/help/index.html");
}

TEST_F(Frame, AboutBoxDrawsTheVersionAndKeepsItsButtonHidden) {
    app::CAboutDlg about(nullptr);
    EXPECT_EQ(about.size(), QSize(390, 231));
    auto* version = about.findChild<QPushButton*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), "&V");
    about.show();
    QApplication::processEvents();
    EXPECT_FALSE(version->isVisible());
    version->click();
    // The version is white on the picture, right of its middle.
    const QImage shot = about.grab().toImage();
    int white = 0;
    for (int y = 120; y < 140; ++y)
        for (int x = 310; x < 370; ++x)
            if (shot.pixel(x, y) == qRgb(255, 255, 255)) ++white;
    EXPECT_GT(white, 10);
}

TEST_F(Frame, ToolbarAndStatusBarToggles) {
    frame().show();
    ASSERT_TRUE(frame().replay_toolbar()->isVisible());
    app::run_command(cmd::replay_toolbar);
    EXPECT_FALSE(frame().replay_toolbar()->isVisible());
    frame().UpdateCommandUi();
    EXPECT_FALSE(frame().menu_action(cmd::replay_toolbar)->isChecked());
    EXPECT_TRUE(frame().menu_action(cmd::main_toolbar)->isChecked());
}

TEST_F(Frame, RecentFilesMenuListsEscapedNamesAndAPlaceholderWhenEmpty) {
    frame().RebuildRecentMenu();
    auto recent_texts = [this] {
        std::vector<std::string> out;
        for (QAction* a : frame().file_menu()->actions()) {
            int id = a->data().toInt();
            if (id >= cmd::recent_first && id <= cmd::recent_last)
                out.push_back(a->text().toStdString());
        }
        return out;
    };
    EXPECT_TRUE(recent_texts().empty());
    recent_list.Add("/r/a.kif");
    recent_list.Add("/r/R&D.kif");
    frame().RebuildRecentMenu();
    EXPECT_EQ(recent_texts(), (std::vector<std::string>{"&1 /r/R&&D.kif", "&2 /r/a.kif"}));
    app::run_command(cmd::recent_first + 1);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "ファイルがありません。(/r/a.kif)");
    std::string opened;
    shell_hooks.open_recent_file = [&](const std::string& p) { opened = p; };
    app::run_command(cmd::recent_first);
    EXPECT_EQ(opened, "/r/R&D.kif");
    app_mode = shell_mode::game;  // a game: the list cannot be used
    EXPECT_FALSE(app::run_command(cmd::recent_first));
}

TEST_F(Frame, DatabaseProgramsStartByPathOrReportTheFailure) {
    // A sibling that is not installed is named once, without the ".exe" of other systems.
    record_database_path = dir + "Orvistel.exe";
    app::run_command(cmd::db_start);
    EXPECT_EQ(backend.messages(),
              (std::vector<std::string>{"起動に失敗しました。(" + dir + "Orvistel)"}));
    EXPECT_EQ(backend.beep_count(), 1);
    // Installed under its name here, it starts from the same setting.
    ASSERT_TRUE(files::write_atomic(dir + "Orvistel", "#!/bin/sh\n"));
    backend.clear();
    app::run_command(cmd::db_start);
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().text, dir + "Orvistel");
    // Registration hands over the record file's path; the position search the board text.
    ASSERT_TRUE(files::write_atomic(dir + "r.kif", "手合割：平手\n"));
    set_current_file_name(dir + "r.kif");
    backend.clear();
    app::run_command(cmd::db_register);
    EXPECT_EQ(platform::clipboard_text(), dir + "r.kif");
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().text, dir + "Orvistel");
    backend.clear();
    app::run_command(cmd::db_search);
    EXPECT_NE(platform::clipboard_text().find("持駒"), std::string::npos);
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().text, dir + "Orvistel");
    EXPECT_TRUE(backend.messages().empty());
    backend.clear();
    tsume_database_path = "/bin/true";
    app::run_command(cmd::tsume_db_start);
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().type, platform::RecordedEvent::Type::program);
    EXPECT_EQ(backend.events().back().text, "/bin/true");
    EXPECT_TRUE(backend.messages().empty());
}

// The bitmap copy puts the view's picture, one pixel short each way, on the clipboard in place
// of its text; in print preview without the button bar and, with ビットマップ２値, in black and
// white.
TEST_F(Frame, BitmapCopyPutsTheViewsPictureOnTheClipboard) {
    QWidget* view = frame().centralWidget();
    ASSERT_NE(view, nullptr);
    backend.set_clipboard("前の内容");
    ASSERT_TRUE(app::run_command(cmd::copy_bitmap));
    platform::Image image = backend.clipboard_image();
    EXPECT_EQ(image.width, view->width() - 1);
    EXPECT_EQ(image.height, view->height() - 1);
    EXPECT_EQ(backend.clipboard_image_bits(), 24);
    EXPECT_FALSE(platform::clipboard_has_text());
    EXPECT_EQ(backend.last_status(), "クリップボードへビットマップを出力しました。");
    // The board was drawn, not an empty rectangle.
    std::set<platform::Colour> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 2u);

    app_mode = shell_mode::print_preview;
    bitmap_monochrome = 1;
    app::CopyBoardBitmap(&frame());
    image = backend.clipboard_image();
    EXPECT_EQ(image.width, view->width() - 1);
    EXPECT_EQ(image.height, view->height() - 21);
    EXPECT_EQ(backend.clipboard_image_bits(), 1);
    colours = std::set<platform::Colour>(image.pixels.begin(), image.pixels.end());
    for (platform::Colour c : colours)
        EXPECT_TRUE(c == platform::rgb(0, 0, 0) || c == platform::rgb(255, 255, 255)) << c;
    app_mode = shell_mode::normal;
}

TEST_F(Frame, ViewTogglesAndRecordCommands) {
    side_to_move_emphasis = 1;
    show_last_piece = 1;
    EXPECT_TRUE(app::run_command(cmd::emphasis));
    EXPECT_TRUE(app::run_command(cmd::last_piece));
    EXPECT_EQ(side_to_move_emphasis, 0);
    EXPECT_EQ(show_last_piece, 0);
    app::run_command(cmd::emphasis);
    app::run_command(cmd::last_piece);
    EXPECT_EQ(side_to_move_emphasis, 1);
    EXPECT_EQ(show_last_piece, 1);

    const std::pair<int, int> moves[] = {{77, 76}, {33, 34}, {27, 26}};
    for (auto [from, to] : moves) ASSERT_EQ(play_board_move(from, to), 0);
    kifu_start_node()->child->seconds = 5;
    kifu_clear_modified();
    // The times are cleared only on "yes".
    backend.script_answers({platform::Answer::no});
    app::run_command(cmd::clear_times);
    EXPECT_EQ(kifu_start_node()->child->seconds, 5);
    EXPECT_EQ(kifu_modified(), 0);
    backend.script_answers({platform::Answer::yes});
    app::run_command(cmd::clear_times);
    EXPECT_EQ(kifu_start_node()->child->seconds, 0);
    EXPECT_EQ(kifu_modified(), 1);
    // The record after the current position is deleted.
    kifu_clear_modified();
    kifu_modosu_to(1);
    ASSERT_EQ(cur_move_no, 1);
    app::run_command(cmd::truncate_record);
    EXPECT_EQ(kifu_length(), 1);
    EXPECT_EQ(kifu_modified(), 1);
    // At the last move nothing follows: a word and a beep, and the record stays as it was.
    kifu_clear_modified();
    const int beeps = backend.beep_count();
    app::run_command(cmd::truncate_record);
    EXPECT_EQ(kifu_length(), 1);
    EXPECT_EQ(kifu_modified(), 0);
    EXPECT_EQ(backend.last_status(), "現局面以降の指し手はありません。");
    EXPECT_EQ(backend.beep_count(), beeps + 1);
}

TEST_F(Frame, BranchWindowPassesKeyReleasesToTheBoardView) {
    ASSERT_NE(app::branch_window, nullptr);
    int released = 0;
    {
        ScopedGlobals keep(shell_hooks.replay_key_up);
        shell_hooks.replay_key_up = [&](int key) { released = key; };
        QKeyEvent e(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(app::branch_window, &e);
    }
    EXPECT_EQ(released, vk_space);
}

// 22 moves on the board: both rooks walk along their ranks and back.
void play_rook_walks() {
    const int sente_rook[] = {38, 48, 58, 68, 78, 68, 58, 48, 38, 28, 38};
    const int gote_rook[] = {72, 62, 52, 42, 32, 42, 52, 62, 72, 82, 72};
    int s = 28, g = 82;
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(play_board_move(s, sente_rook[i]), 0) << i;
        ASSERT_EQ(play_board_move(g, gote_rook[i]), 0) << i;
        s = sente_rook[i];
        g = gote_rook[i];
    }
}

// Key presses that queue up while a step is drawn and sounded each step once.
TEST_F(Frame, QueuedStepKeysEachStepOnce) {
    ASSERT_NO_FATAL_FAILURE(play_rook_walks());
    ASSERT_EQ(cur_move_no, 22);
    kifu_go_to_start();
    app_mode = shell_mode::normal;
    QWidget* view = app::main_view();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 20; ++i) {
        QApplication::postEvent(view,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        QApplication::postEvent(view,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
    }
    QApplication::processEvents();
    EXPECT_EQ(cur_move_no, 20);
}

// Escape stops a run that Shift+→ started, where it is; the run is not paused.
TEST_F(Frame, EscapeStopsAContinuousRun) {
    ASSERT_NO_FATAL_FAILURE(play_rook_walks());
    kifu_go_to_start();
    app_mode = shell_mode::normal;
    ScopedGlobals keep(replay_interval);
    replay_interval = 2;
    QWidget* view = app::main_view();
    ASSERT_NE(view, nullptr);
    // The run pumps messages between its steps: the person presses Escape while it runs.
    static int pumps = 0;
    pumps = 0;
    backend.set_pump_hook(
        [](void* v) {
            ++pumps;
            if (pumps == 3) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(static_cast<QWidget*>(v), &escape);
            }
            // A run that Escape did not end is paused here, which the test then reports.
            if (pumps == 300) replay_request_pause();
        },
        view);
    QKeyEvent shift_right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(view, &shift_right);
    backend.set_pump_hook(nullptr, nullptr);
    EXPECT_GE(pumps, 3);
    EXPECT_LT(pumps, 300) << "Escape did not end the run";
    EXPECT_FALSE(replay_running);
    EXPECT_LT(cur_move_no, 22) << "the run went on to the end";
    EXPECT_EQ(replay_paused, 0);
}

TEST_F(Frame, RecordOpensInTheEditorWithItsPathAsOneArgument) {
    // A name a shell would split or expand stays one argument.
    const std::string path = dir + "a b;$(x).kif";
    ASSERT_TRUE(files::write_atomic(path, "手合割：平手\n"));
    set_current_file_name(path);
    editor_path = "/usr/bin/editor";
    backend.clear();
    app::run_command(cmd::open_in_editor);
    ASSERT_FALSE(backend.events().empty());
    const platform::RecordedEvent started = backend.events().back();
    EXPECT_EQ(started.type, platform::RecordedEvent::Type::program);
    EXPECT_EQ(started.text, "/usr/bin/editor");
    EXPECT_EQ(started.args, std::vector<std::string>{path});
    // Without an editor the desktop opens it.
    editor_path.clear();
    backend.clear();
    app::run_command(cmd::open_in_editor);
    EXPECT_EQ(backend.events().back().type, platform::RecordedEvent::Type::document);
    EXPECT_EQ(backend.events().back().text, path);
    // A program of another system (an environment file brought over) is no program here:
    // the desktop opens the file instead of a start that cannot work.
    for (const char* foreign : {"notepad.exe", "C:\\Windows\\NOTEPAD.EXE"}) {
        SCOPED_TRACE(foreign);
        editor_path = foreign;
        backend.clear();
        app::run_command(cmd::open_in_editor);
        ASSERT_EQ(backend.events().size(), 1u);
        EXPECT_EQ(backend.events().back().type, platform::RecordedEvent::Type::document);
        EXPECT_EQ(backend.events().back().text, path);
        EXPECT_TRUE(backend.messages().empty());
    }
    // Nothing opens it: the message says what to set and where.
    editor_path = "/usr/bin/editor";
    backend.clear();
    backend.set_programs_fail(true);
    app::run_command(cmd::open_in_editor);
    backend.set_programs_fail(false);
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"棋譜ファイル(" + path +
                                       ")の編集に失敗しました。\nテキストファイルを開くプログラム"
                                       "を、「各種設定」の「動作1」にある「エディタ」に指定して"
                                       "ください。"});
    // A file that went away is reported as such.
    backend.clear();
    EXPECT_FALSE(app::open_record_in_editor(dir + "gone.kif"));
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"棋譜ファイル(" + dir +
                                       "gone.kif)の編集に失敗しました。\nファイルがありません。"});
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(Frame, TextFilesOpenTheFirstNameThenTheSecond) {
    app::run_command(cmd::text_kisen);
    EXPECT_EQ(
        backend.messages(),
        (std::vector<std::string>{"テキストファイル(" + settings +
                                  "棋戦.txt)の編集に失敗しました。\nファイルがありません。"}));
    ASSERT_TRUE(files::write_atomic(settings + "kisen.txt", "x\r\n"));
    backend.clear();
    app::run_command(cmd::text_kisen);
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().text, settings + "kisen.txt");
    ASSERT_TRUE(files::write_atomic(settings + "棋戦.txt", "x\r\n"));
    app::run_command(cmd::text_kisen);
    EXPECT_EQ(backend.events().back().text, settings + "棋戦.txt");
    // The desktop cannot open it: the editor setting does, when it names a program here.
    backend.set_documents_fail(true);
    ScopedGlobals keep(editor_path);
    editor_path = "/usr/bin/editor";
    backend.clear();
    app::run_command(cmd::text_kisen);
    ASSERT_FALSE(backend.events().empty());
    EXPECT_EQ(backend.events().back().type, platform::RecordedEvent::Type::program);
    EXPECT_EQ(backend.events().back().args, std::vector<std::string>{settings + "棋戦.txt"});
    editor_path = "notepad.exe";
    backend.clear();
    app::run_command(cmd::text_kisen);
    backend.set_documents_fail(false);
    EXPECT_EQ(backend.messages(),
              (std::vector<std::string>{"テキストファイル(" + settings +
                                        "棋戦.txt)の編集に失敗しました。\nテキストファイルを開く"
                                        "プログラムを、「各種設定」の「動作1」にある「エディタ」"
                                        "に指定してください。"}));
    // The user-defined lists are there only with a key name.
    EXPECT_FALSE(app::run_command(cmd::text_user1));
}

TEST_F(Frame, StopButtonsReplaceHintAndMateAndComeBack) {
    frame().SetStopThinkingButton();
    EXPECT_NE(frame().toolbar_action(cmd::stop_thinking), nullptr);
    EXPECT_EQ(frame().toolbar_action(cmd::hint), nullptr);
    EXPECT_NE(frame().menu_action(cmd::stop_thinking), nullptr);
    frame().SetStopMateButton();
    EXPECT_EQ(frame().menu_action(cmd::stop_solving)->text().toStdString(), "詰将棋の中止(&Q)");
    frame().RestoreHintMateButtons();
    EXPECT_NE(frame().toolbar_action(cmd::hint), nullptr);
    EXPECT_NE(frame().toolbar_action(cmd::solve), nullptr);
    EXPECT_EQ(frame().menu_action(cmd::stop_solving), nullptr);
    EXPECT_EQ(frame().menu_action(cmd::hint)->text().toStdString(), "ヒント(&H)\tCtrl+H");
}

TEST_F(Frame, DroppedFilesByExtensionAndMode) {
    frame().OnDropFiles("/x/program.exe");
    EXPECT_EQ(backend.beep_count(), 1);
    EXPECT_TRUE(backend.messages().empty());
    std::string opened;
    shell_hooks.open_record = [&](const std::string& p) {
        opened = p;
        return true;
    };
    frame().OnDropFiles("/x/A.TXT");  // the extension is compared in lower case
    EXPECT_EQ(opened, "/x/A.TXT");
    EXPECT_EQ(backend.last_status(), "/x/A.TXT がドロップされました。");
    app_mode = shell_mode::game;
    frame().OnDropFiles("/x/b.kif");
    EXPECT_EQ(backend.messages().back(), "対局中は、ドロップできません。");
    app_mode = shell_mode::book_editing;
    frame().OnDropFiles("/x/b.kif");
    EXPECT_EQ(backend.messages().back(), "定跡編集中は、ドロップできません。");
    app_mode = shell_mode::normal;
    busy_state = busy_kind::searching;
    const int beeps = backend.beep_count();
    frame().OnDropFiles("/x/c.kif");
    EXPECT_EQ(backend.beep_count(), beeps + 1);
    busy_state = busy_kind::idle;
}

TEST_F(Frame, TitleFollowsTheMode) {
    app_mode = shell_mode::editing;
    update_frame_title();
    EXPECT_EQ(frame().windowTitle().toStdString(), "Quendo（盤面編集中）");
    // Title sources stay for the process: this one answers only during this test.
    static bool named = false;
    named = true;
    add_title_source([](TitleState& s) {
        if (!named) return;
        s.record_name = "対局";
        s.record_file_name = "対局.kif";
    });
    app_mode = shell_mode::normal;
    update_frame_title();
    EXPECT_EQ(frame().windowTitle().toStdString(), "対局.kif - Quendo");
    named = false;
}

TEST_F(Frame, StatusTextFromAWorkerThreadReachesTheBarOnTheUiThread) {
    platform::QtBackend qt;
    qt.set_folders({dir, settings, dir});
    qt.set_status_sink([this](int, const std::string& t) { frame().set_status_text(t); });
    platform::set_backend(&qt);
    std::thread worker([] { platform::set_status_right("読み筋"); });
    worker.join();
    EXPECT_NE(frame().status_text().toStdString(), std::string(40, ' ') + "   読み筋");
    QApplication::processEvents();
    EXPECT_EQ(frame().status_text().toStdString(), std::string(40, ' ') + "   読み筋");
    // A worker's text still queued when the UI thread writes its own is dropped: the result
    // of a solve is not overwritten by the search's last progress line.
    std::thread late([] { platform::set_status_pane("３手詰、を読んでいます..."); });
    late.join();
    platform::set_status_text("詰みました。");
    QApplication::processEvents();
    EXPECT_EQ(frame().status_text().toStdString(), "詰みました。");
    platform::set_backend(&backend);
}

TEST(Dialogs, SplashClosesAtTheSecondTickAndBeepsWithoutATimer) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    {
        app::CSplashDlg splash;
        ASSERT_TRUE(backend.timer_running(app::CSplashDlg::kTimerId));
        EXPECT_EQ(backend.timer_interval(app::CSplashDlg::kTimerId), 1000);
        backend.fire_timer(app::CSplashDlg::kTimerId);
        EXPECT_NE(splash.result(), QDialog::Accepted);
        backend.fire_timer(app::CSplashDlg::kTimerId);
        EXPECT_EQ(splash.result(), QDialog::Accepted);
        EXPECT_FALSE(backend.timer_running(app::CSplashDlg::kTimerId));
    }
    backend.set_timers_fail(true);
    { app::CSplashDlg splash; }
    EXPECT_EQ(backend.beep_count(), 1);
    platform::set_backend(nullptr);
}

TEST(Dialogs, OpeningMusicEndsTheScreenOrRepeats) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    backend.set_folders({source_dir() + "resources/", "./", "./"});
    ScopedGlobals keep(program_folder, sound_capability, opening_music, opening_wave_path,
                       opening_mode);
    program_folder = source_dir() + "resources/";  // the opening picture
    sound_capability = 2;
    opening_music = 1;
    // The default setting names the tune below the program folder.
    opening_wave_path = "音楽/opening4.wav";
    opening_mode = 1;
    {
        app::COpeningDlg opening;
        EXPECT_TRUE(opening.music_playing());
        backend.finish_sound();
        EXPECT_EQ(opening.result(), QDialog::Accepted);
    }
    opening_mode = 2;
    {
        app::COpeningDlg opening;
        backend.finish_sound();
        EXPECT_NE(opening.result(), QDialog::Accepted);
        EXPECT_TRUE(opening.music_playing());
    }
    int plays = 0;
    for (const auto& e : backend.events()) plays += e.type == platform::RecordedEvent::Type::sound;
    EXPECT_EQ(plays, 3);
    EXPECT_TRUE(backend.messages().empty());
    // A missing file is told once, and the screen shows without music.
    opening_wave_path = "音楽/none.wav";
    {
        app::COpeningDlg opening;
        EXPECT_FALSE(opening.music_playing());
        EXPECT_EQ(backend.messages(),
                  std::vector<std::string>{"WAVEファイル(音楽/none.wav)がありません。"});
    }
    opening_music = 0;
    {
        app::COpeningDlg opening;
        EXPECT_FALSE(opening.music_playing());
    }
    platform::set_backend(nullptr);
}

TEST(Dialogs, GoToMoveStaysBetweenZeroAnd1600) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    app::CGoToMoveDlg dialog;
    EXPECT_EQ(dialog.spin()->minimum(), 0);
    EXPECT_EQ(dialog.spin()->maximum(), 1600);
    dialog.spin()->setValue(5000);
    EXPECT_EQ(dialog.spin()->value(), 1600);
    dialog.move_number = 25;
    EXPECT_EQ(dialog.run(), QDialog::Accepted);
    EXPECT_EQ(dialog.move_number, 25u);
    EXPECT_EQ(backend.dialogs(), (std::vector<std::string>{"指定手数へ"}));
    platform::set_backend(nullptr);
}

}  // namespace
}  // namespace quendo::test
