#include <sys/stat.h>
#include <cstdio>

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>

#include "app/app.h"
#include "app/branch_window.h"
#include "app/commands.h"
#include "app/comment_window.h"
#include "app/main_view.h"
#include "app/record_window.h"
#include "book/ui/book_window.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "program/recent_list.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "shell/board_geometry.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

using Startup = ShellTest;

TEST_F(Startup, MissingNamedEnvironmentFileWarnsAndKeepsTheDefaults) {
    start({"/Efoo"});
    const std::vector<std::string> messages = backend.messages();
    ASSERT_FALSE(messages.empty());
    // The file has one name for reading and writing: the message names it as it is.
    EXPECT_EQ(messages[0],
              "環境ファイル(" + settings + "foo.env)が存在しませんので、標準設定で起動します。");
    EXPECT_EQ(settings_not_loaded, 1);
    EXPECT_EQ(max_record_length, 5000);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(application->frame()->windowTitle().toStdString(), "Quendo 設定：foo");
}

// A FIFO where the named file should be is there, but holds no settings: it is not read (nor
// waited on), and the message says what it is rather than that it is missing.
TEST_F(Startup, NamedEnvironmentFileThatIsAFifoIsRefusedWithItsReason) {
    ASSERT_EQ(::mkfifo((settings + "foo.env").c_str(), 0600), 0);
    start({"/Efoo"});
    const std::vector<std::string> messages = backend.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "環境ファイル(" + settings +
                               "foo.env)が読み込めません。通常のファイルではありません。"
                               "標準設定で起動します。");
    EXPECT_EQ(settings_not_loaded, 1);
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(Startup, MissingStandardEnvironmentFileIsSilent) {
    start();
    EXPECT_TRUE(backend.messages().empty());
    EXPECT_EQ(settings_not_loaded, 1);
    EXPECT_EQ(application->frame()->windowTitle().toStdString(), "Quendo");
    // The main window opens at its default place.
    EXPECT_EQ(application->frame()->normal_rect().topLeft(), QPoint(5, 5));
}

TEST_F(Startup, EnvironmentFileWrittenAtExitIsReadAtTheNextStart) {
    start();
    max_record_length = 7000;
    ASSERT_TRUE(close_frame());
    application->ExitInstance();
    application.reset();
    EXPECT_TRUE(files::exists(settings + "QUENDO7D.env"));
    max_record_length = 5000;
    start();
    EXPECT_EQ(settings_not_loaded, 0);
    EXPECT_EQ(max_record_length, 7000);
}

// The program's own books and folders are absolute while it runs, but the settings file keeps
// them relative to the program folder, so that a moved program still finds them; a book of
// the user's keeps its own absolute path.
TEST_F(Startup, ProgramFoldersAreStoredRelativeAndFoundAgainWhenTheProgramMoves) {
    start();
    const std::string program = source_dir() + "resources/";
    ASSERT_EQ(book_file_table[0], program + "定跡/平手.QJ2");
    book_file_table[1] = dir + "mine.QJ2";
    ASSERT_TRUE(close_frame());
    EXPECT_EQ(book_file_table[0], program + "定跡/平手.QJ2") << "memory stays absolute";
    application->ExitInstance();
    application.reset();
    std::string bytes;
    ASSERT_TRUE(files::read_all(settings + "QUENDO7D.env", bytes));
    const std::string text = codec::from_cp932(bytes);
    for (const std::string& line :
         {std::string("\"定跡/平手.QJ2\""), std::string("\"詰将棋/\""), "\"" + dir + "mine.QJ2\""})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find(program), std::string::npos) << "no path into the program folder";

    // The next start, from another place: the program's paths follow it.
    settings::restore_default_settings();
    const std::string moved = dir + "moved/";
    backend.set_folders({moved, settings, dir + "records/"});
    start();
    EXPECT_EQ(book_file_table[0], moved + "定跡/平手.QJ2");
    EXPECT_EQ(tsume_folder, moved + "詰将棋/");
    EXPECT_EQ(book_file_table[1], dir + "mine.QJ2");
}

TEST_F(Startup, CdModeNeitherReadsNorWritesTheEnvironmentFile) {
    start({"/cd"});
    EXPECT_EQ(cd_mode, 1);
    EXPECT_EQ(learning_enabled, 0);
    ASSERT_TRUE(close_frame());
    EXPECT_FALSE(files::exists(settings + "QUENDO7D.env"));
}

TEST_F(Startup, OpeningScreensShowUnlessACommandLineActionOrTheSettingSaysNo) {
    start();
    EXPECT_EQ(backend.dialogs(), (std::vector<std::string>{"splash", "Quendo"}));
}

TEST_F(Startup, NoOpeningScreensWithAFileOnTheCommandLine) {
    start({"/tmp/does-not-matter.kif"});
    EXPECT_TRUE(backend.dialogs().empty());
    EXPECT_EQ(cmdline_action, 1);
    // A missing file is reported in the reader's words.
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "ファイルがありません。(/tmp/does-not-matter.kif)");
}

TEST_F(Startup, FileOnTheCommandLineIsReadAndNamesTheRecord) {
    const std::string path = make_temp_dir() + "opened.kif";
    ASSERT_TRUE(files::write_atomic(
        path, codec::to_cp932("先手：甲\n後手：乙\n手数----指手---------消費時間--\n"
                              "1 ７六歩(77)\n2 ３四歩(33)\n")));
    start({path});
    EXPECT_TRUE(backend.messages().empty());
    EXPECT_EQ(kifu_length(), 2);
    EXPECT_EQ(record_name, "opened");
    EXPECT_EQ(recent_list.GetAt(0), path);
}

TEST_F(Startup, CommandLineWindowPositionOverridesTheSetting) {
    start({"/X40", "/Y60"});
    EXPECT_EQ(main_window_rect.x, 40);
    EXPECT_EQ(main_window_rect.y, 60);
}

TEST_F(Startup, CommandLineXHoldsWhereTheMaximisedWindowKeepsItsOwnCorner) {
    start();  // writes the environment file, so the next start reads the profile's place
    ASSERT_TRUE(close_frame());
    application->ExitInstance();
    application.reset();
    backend.set_profile_value("Window size", "Rect", "0100 0120 0740 0580");
    backend.set_profile_value("Window size", "max", "1");
    start({"/X40"});
    EXPECT_EQ(application->frame()->normal_rect().topLeft(), QPoint(40, 120));
}

// The main window is placed by its frame, so that its title bar (the file name and the '*')
// is on the desktop, not above it; the place kept at exit is the frame's too, so the next
// start opens the window where it was, at the same size.
TEST_F(Startup, MainWindowIsPlacedByItsFrameAndOpensAgainWhereItWas) {
    start();
    QWidget* frame = application->frame();
    EXPECT_EQ(frame->frameGeometry().topLeft(), QPoint(5, 5));
    EXPECT_GT(frame->geometry().top(), frame->frameGeometry().top()) << "a frame above the inside";
    frame->move(200, 150);
    QApplication::processEvents();
    const QRect inside = frame->geometry();
    ASSERT_TRUE(close_frame());
    EXPECT_EQ(platform::profile_string("Window size", "Rect").substr(0, 9), "0200 0150");
    application->ExitInstance();
    application.reset();

    start();
    frame = application->frame();
    EXPECT_EQ(frame->frameGeometry().topLeft(), QPoint(200, 150));
    EXPECT_EQ(frame->geometry(), inside);
}

TEST_F(Startup, SecondCopyIsShiftedAndStoresItsPlaceWithoutTheShift) {
    backend.set_taken_instances({1});
    start();
    EXPECT_EQ(instance_number, 2);
    EXPECT_EQ(application->frame()->normal_rect().topLeft(), QPoint(25, 25));
    ASSERT_TRUE(close_frame());
    const std::string rect = platform::profile_string("Window size", "Rect");
    EXPECT_EQ(rect.substr(0, 9), "0005 0005");
    EXPECT_EQ(main_window_rect.x, 5);
    application->ExitInstance();
    application.reset();
    // The number is free again for the next copy.
    EXPECT_EQ(platform::claim_instance_number(), 2);
}

// At the first start on a common desktop the floating windows leave the board and both
// stands in sight: none of them covers them, and the book window, as F5 opens it, covers
// neither the record window nor the branch window.
TEST_F(Startup, FirstStartFloatingWindowsLeaveTheBoardAndStandsFree) {
    for (const platform::ScreenInfo screen :
         {platform::ScreenInfo{1366, 768, 24}, platform::ScreenInfo{1600, 900, 24},
          platform::ScreenInfo{1920, 1080, 24}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        settings::restore_default_settings();
        backend.set_profile({});  // a first start: no piece set kept from the last size
        backend.set_screen_info(screen);
        start();
        QWidget* view = app::main_view();
        ASSERT_NE(view, nullptr);
        const auto global = [&](view_rect r) {
            return QRect(view->mapToGlobal(QPoint(r.left, r.top)),
                         view->mapToGlobal(QPoint(r.right - 1, r.bottom - 1)));
        };
        const QRect kept[] = {global(board_rect()), global(upper_stand_rect()),
                              global(lower_stand_rect())};
        // Each window with room for its title bar above its client area.
        const auto framed = [](QRect r) { return r.adjusted(-4, -32, 4, 4); };
        ASSERT_TRUE(app::run_command(cmd::book_reference)) << "F5";
        ASSERT_NE(app::book_window, nullptr);
        const QRect book = app::book_window->geometry();
        const std::pair<const char*, QRect> windows[] = {
            {"record", app::record_window->geometry()},
            {"branch", app::branch_window->geometry()},
            {"comment", app::comment_window->geometry()},
            {"book", book}};
        for (const auto& [name, g] : windows) {
            for (const QRect& part : kept) EXPECT_FALSE(framed(g).intersects(part)) << name;
            EXPECT_LE(g.right(), screen.width) << name;
            EXPECT_LE(g.bottom(), screen.height) << name;
        }
        for (int i : {0, 1})
            EXPECT_FALSE(framed(book).intersects(framed(windows[i].second))) << windows[i].first;
        app::run_command(cmd::book_reference);  // F5 again ends the reference
        ASSERT_TRUE(close_frame());
        application->ExitInstance();
        application.reset();
    }
}

TEST_F(Startup, DamagedProfileRectangleFallsBackToAPlaceOnTheDesktop) {
    backend.set_profile_value("Window size", "Rect", "-9999 abc 3 4");
    start();
    QRect r = application->frame()->normal_rect();
    EXPECT_GE(r.left(), 0);
    EXPECT_GE(r.top(), 0);
    EXPECT_GT(r.width(), 100);
}

TEST_F(Startup, ProfileValuesAreWrittenAtExit) {
    backend.set_profile_value("Piece", "type", "12");
    backend.set_profile_value("toolbar", "text", "0");
    start();
    EXPECT_EQ(piece_set, 12);
    EXPECT_EQ(toolbar_text_shown, 0);
    recent_list.Add("/r/a.kif");
    ASSERT_TRUE(close_frame());
    application->ExitInstance();
    application.reset();
    EXPECT_EQ(platform::profile_string("Piece", "type"), "12");
    EXPECT_EQ(platform::profile_string("toolbar", "text"), "0");
    EXPECT_EQ(platform::profile_string("MRU", "file0"), "/r/a.kif");
}

TEST_F(Startup, MenusFollowTheOldReplayAndToolbarTextSettings) {
    start();
    auto texts_of = [this](const char* menu_title) {
        std::vector<std::string> out;
        for (QAction* top : application->frame()->menuBar()->actions()) {
            if (top->text() != QString::fromUtf8(menu_title)) continue;
            for (QAction* a : top->menu()->actions()) out.push_back(a->text().toStdString());
        }
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    EXPECT_FALSE(has(texts_of("対局(&G)"), "棋譜の再現(&S)\tCtrl+K"));
    EXPECT_TRUE(has(texts_of("対局(&G)"), "ヒント(&H)\tCtrl+H"));
    ASSERT_TRUE(close_frame());
    application->ExitInstance();
    application.reset();

    std::remove((settings + "QUENDO7D.env").c_str());
    old_replay = 1;
    toolbar_text_enabled = 1;
    backend.set_profile_value("toolbar", "text", "1");
    start();
    EXPECT_TRUE(has(texts_of("対局(&G)"), "棋譜の再現(&S)\tCtrl+K"));
    EXPECT_EQ(application->frame()->main_toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST_F(Startup, RecordPoolAndBoardTablesAreReady) {
    start();
    EXPECT_FALSE(kifu_pool.empty());
    EXPECT_EQ(startup_done, 1);
    application->ExitInstance();
    EXPECT_TRUE(kifu_pool.empty());
    application.reset();
}

TEST(QtTranslations, QtsOwnDialogTextsComeInJapanese) {
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_EQ(before, QStringLiteral("Cancel"));
    ASSERT_TRUE(app::load_qt_translations());
    const QString after = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_EQ(after, QStringLiteral("キャンセル"));
    // The other tests read Qt's texts untranslated.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

}  // namespace
}  // namespace quendo::test
