// Printing in the program: print preview entering and leaving its mode, printing without a
// printer into a PDF file, and "/P" from the command line writing the record page into a
// PDF whose text is read back with pdftotext.
#include <sys/stat.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>
#include <filesystem>

#include "app/main_view.h"
#include "app/print_commands.h"
#include "app/print_settings_pages.h"
#include "app/record_window.h"
#include "book/book_editor.h"
#include "book/ui/book_window.h"
#include "platform/headless/recording_print_surface.h"
#include "print/print_layout.h"
#include "print/print_preview.h"
#include "settings/sheet_rules.h"
#include "settings/ui/settings_sheets.h"
#include "shell/command_ids.h"
#include "support/child_process.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class Printing : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        platform::set_printer_source(&printers);
        backend.clear();
    }
    void TearDown() override {
        platform::set_printer_source(nullptr);
        ShellTest::TearDown();
    }
    app::CMainFrame& frame() { return *application->frame(); }
    // The top-level menu or the 表示 submenu whose text starts with the given one.
    QAction* menu_named(const QString& start, bool in_view_menu = false) {
        QList<QAction*> actions = frame().menuBar()->actions();
        if (in_view_menu) actions = actions[5]->menu()->actions();
        for (QAction* a : actions)
            if (a->text().startsWith(start)) return a;
        return nullptr;
    }
    platform::ScriptedPrinterSource printers;
};

TEST_F(Printing, PreviewEntersItsModeAndLeavingRestoresMenusBarsAndWindows) {
    printers.printer = platform::PrinterInfo{"テスト", 210, 297};
    app::show_record_window(true);
    ASSERT_TRUE(frame().main_toolbar()->isVisible());

    ASSERT_TRUE(app::run_command(cmd::preview_record));
    QApplication::processEvents();
    EXPECT_EQ(app_mode, shell_mode::print_preview);
    EXPECT_EQ(print_page_choice, 1);
    EXPECT_EQ(preview_saved_mode, shell_mode::normal);
    EXPECT_TRUE(frame().preview_bar()->isVisible());
    EXPECT_FALSE(frame().main_toolbar()->isVisible());
    EXPECT_FALSE(app::record_window->isVisible());
    EXPECT_EQ(record_window_shown, 0);
    EXPECT_FALSE(menu_named(QStringLiteral("対局"))->isEnabled());
    EXPECT_FALSE(menu_named(QStringLiteral("定跡"))->isEnabled());
    EXPECT_TRUE(menu_named(QStringLiteral("編集"))->isEnabled());
    EXPECT_FALSE(menu_named(QStringLiteral("色の設定"), true)->isEnabled());
    EXPECT_TRUE(backend.messages().empty());  // a printer is there
    // The preview commands wait while the preview is open.
    frame().UpdateCommandUi();
    EXPECT_FALSE(frame().menu_action(cmd::preview_board)->isEnabled());

    // The view shows the framed page: dark pixels of the text inside a white page.
    QWidget* view = app::main_view();
    ASSERT_TRUE(view);
    view->resize(700, 600);
    const QImage picture = view->grab().toImage();
    int dark = 0;
    for (int y = 25; y < picture.height(); ++y)
        for (int x = 2; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 50);

    frame().OnClosePreview();
    QApplication::processEvents();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_FALSE(frame().preview_bar()->isVisible());
    EXPECT_TRUE(frame().main_toolbar()->isVisible());
    EXPECT_TRUE(app::record_window->isVisible());
    EXPECT_TRUE(menu_named(QStringLiteral("対局"))->isEnabled());
    EXPECT_TRUE(menu_named(QStringLiteral("色の設定"), true)->isEnabled());
}

TEST_F(Printing, PreviewInBookEditingHidesTheBookWindowAndBringsItBack) {
    printers.printer = platform::PrinterInfo{"テスト", 210, 297};
    backend.script_dialogs({1});  // the new book's handicap dialog: even game
    ASSERT_TRUE(app::run_command(cmd::book_new));
    ASSERT_EQ(app_mode, shell_mode::book_editing);
    ASSERT_NE(app::book_window, nullptr);
    ASSERT_TRUE(app::book_window->isVisible());

    ASSERT_TRUE(app::run_command(cmd::preview_board));
    QApplication::processEvents();
    EXPECT_EQ(app_mode, shell_mode::print_preview);
    EXPECT_FALSE(app::book_window->isVisible());

    frame().OnClosePreview();
    QApplication::processEvents();
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    EXPECT_TRUE(app::book_window->isVisible());
    backend.script_answers({platform::Answer::no});
    book_edit_finish();
}

TEST_F(Printing, PreviewWithoutAPrinterShowsThePdfPageAndAReplayThatStaysKeepsItShut) {
    ASSERT_TRUE(app::run_command(cmd::preview_board));
    EXPECT_EQ(app_mode, shell_mode::print_preview);
    EXPECT_TRUE(backend.messages().empty()) << "a PDF file is the printer: no warning";
    frame().OnClosePreview();
    EXPECT_EQ(app_mode, shell_mode::normal);

    // In replay the replay dialog closes first; when it refuses nothing changes.
    app_mode = shell_mode::replay;
    shell_hooks.close_replay = [] { return 1; };
    EXPECT_TRUE(app::run_command(cmd::preview_board));
    EXPECT_EQ(app_mode, shell_mode::replay);
    EXPECT_FALSE(frame().preview_bar()->isVisible());
    EXPECT_TRUE(frame().main_toolbar()->isVisible());
    app_mode = shell_mode::normal;
}

TEST_F(Printing, WithoutAPrinterThePageGoesIntoAChosenPdfFile) {
    const std::string path = make_temp_dir() + "page";
    backend.script_files({path});
    ASSERT_TRUE(app::run_command(cmd::print_board));
    EXPECT_TRUE(backend.messages().empty()) << "no warning before the file is written";
    std::string bytes;
    ASSERT_TRUE(files::read_all(path + ".pdf", bytes));
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);

    // A cancelled chooser prints nothing.
    backend.clear();
    backend.script_files({""});
    EXPECT_FALSE(app::print_current_page());
}

class PrintFromCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        home = make_temp_dir();
        for (const char* sub : {"config", "runtime", "home"}) files::make_directories(home + sub);
        QFile::setPermissions(QString::fromStdString(home + "runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Ended {
        bool finished = false;
        int status = -1;
        std::string out;  // the state dump (the messages shown), then the error output
        std::string err;
    };
    // Runs the program with /P on the file, printing into the PDF file `pdf`, and waits at
    // most a minute for it to end by itself. The test mode's backend answers every message
    // box; the real one (`headless` false) shows them on the offscreen display, where nobody
    // can answer, and no sound server is reachable, as on a machine without a sound device.
    Ended run(const std::string& file, const std::string& pdf,
              const std::vector<std::string>& more = {}, bool headless = true) {
        std::vector<std::string> command{QUENDO_APP_PATH};
        if (headless) command.push_back("--headless-test");
        command.insert(command.end(), more.begin(), more.end());
        command.insert(command.end(), {"--print-pdf", pdf, "/P", file});
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + home + "config",
                                     "XDG_RUNTIME_DIR=" + home + "runtime",
                                     "HOME=" + home + "home"};
        if (!headless) {
            env.push_back("QT_QPA_PLATFORM=offscreen");
            env.push_back("PULSE_SERVER=unix:" + home + "no-sound");
        }
        ChildProcess p(command, env);
        Ended e;
        e.finished = p.wait(60000);
        p.kill();
        e.status = p.status();
        e.err = p.err();
        e.out = p.out() + e.err;
        return e;
    }
    // Runs the program with /P on the file, printing into a PDF; returns the PDF's text.
    std::string print(const std::string& file) {
        const std::string pdf = home + "out.pdf";
        const Ended e = run(file, pdf);
        EXPECT_TRUE(e.finished) << "the program did not end after printing";
        EXPECT_EQ(e.status, 0) << e.out;
        ChildProcess text({"pdftotext", "-layout", pdf, "-"});
        EXPECT_TRUE(text.wait(30000));
        return text.out();
    }
    std::string home;
};

TEST_F(PrintFromCommandLine, RecordFileGivesTheRecordPageAndBoardFileTheBoardPage) {
    const std::string listing = print(data_dir() + "record/game.kif");
    EXPECT_NE(listing.find("印刷："), std::string::npos) << listing;
    EXPECT_NE(listing.find("棋戦：練習対局"), std::string::npos) << listing;
    EXPECT_NE(listing.find("先手：山田"), std::string::npos) << listing;
    EXPECT_NE(listing.find("▲７六歩"), std::string::npos) << listing;
    EXPECT_NE(listing.find("まで6手で後手の勝ち"), std::string::npos) << listing;
    EXPECT_NE(listing.find("変化：4手"), std::string::npos) << listing;

    const std::string board = print(data_dir() + "record/tsume.bod");
    EXPECT_NE(board.find("tsume.bod"), std::string::npos) << board;
    EXPECT_NE(board.find("【第0手"), std::string::npos) << board;
    EXPECT_EQ(board.find("まで"), board.find("まで】")) << board;
}

// A page that cannot be printed, or a file that cannot be read, ends the program as a
// printed page does, with the reason shown and a failing exit status; nothing is written
// beside the target.
TEST_F(PrintFromCommandLine, AFailureEndsTheProgramWithItsReasonAndAFailingStatus) {
    const std::string fifo = home + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string record = data_dir() + "record/game.kif";
    struct Case {
        std::string file, pdf, reason;
    };
    const Case cases[] = {
        {record, fifo, "通常のファイルではありません。"},
        {record, "/dev/full", "通常のファイルではありません。"},
        {record, home + "no/such/folder/out.pdf", "保存先のフォルダがありません。"},
        {fifo, home + "out.pdf", "通常のファイルではありません。"},
    };
    for (const Case& c : cases) {
        const Ended e = run(c.file, c.pdf, {"--dump-state"});
        EXPECT_TRUE(e.finished) << c.file << " -> " << c.pdf << ": the program kept running";
        EXPECT_EQ(e.status, 1) << c.file << " -> " << c.pdf << "\n" << e.out;
        EXPECT_NE(e.out.find(c.reason), std::string::npos) << c.file << " -> " << c.pdf << "\n"
                                                           << e.out;
    }
    EXPECT_FALSE(files::exists("/dev/full.pdf"));
    EXPECT_FALSE(files::exists(home + "out.pdf"));
}

// Started to print, the real program asks nobody: its messages go to the error output, a
// failure ends it with status 1, and the first start's warning that there is no sound device
// does not stop a good print.
TEST_F(PrintFromCommandLine, NoMessageBoxWaitsForAnAnswer) {
    const std::string record = data_dir() + "record/game.kif";
    const Ended good = run(record, home + "out.pdf", {}, false);
    ASSERT_TRUE(good.finished) << "a good print kept the program running";
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.err.find("サウンド再生機能がありませんので、音声をオフにします。"),
              std::string::npos)
        << good.err;
    std::string bytes;
    ASSERT_TRUE(files::read_all(home + "out.pdf", bytes));
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // A book opens its editor, which keeps the window open until editing ends.
    ASSERT_EQ(run_cli({"book", "new", "0", home + "b.qj2"}).status, 0);
    const Ended book = run(home + "b.qj2", home + "book.pdf", {}, false);
    ASSERT_TRUE(book.finished) << "a book's print kept the program running";
    EXPECT_EQ(book.status, 0) << book.err;
    ASSERT_TRUE(files::read_all(home + "book.pdf", bytes));
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);

    const std::string fifo = home + "pipe", locked = home + "locked.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(files::write_atomic(locked, "kept"));
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    struct Case {
        std::string file, pdf, reason;
    };
    const Case cases[] = {
        {record, home + "no/such/folder/out.pdf", "保存先のフォルダがありません。"},
        {record, fifo, "通常のファイルではありません。"},
        {record, "/dev/full", "通常のファイルではありません。"},
        {record, locked, "書き込みが禁止されたファイルです。"},
        {record, "/proc/version", "/proc/version"},
        {home + "missing.kif", home + "other.pdf", home + "missing.kif"},
        {home + "missing.qj2", home + "other.pdf", home + "missing.qj2"},
        {fifo, home + "other.pdf", "通常のファイルではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " -> " + c.pdf);
        const Ended e = run(c.file, c.pdf, {}, false);
        EXPECT_TRUE(e.finished) << "the program kept running";
        EXPECT_EQ(e.status, 1) << e.err;
        EXPECT_NE(e.err.find(c.reason), std::string::npos) << e.err;
    }
    std::string kept;
    ASSERT_TRUE(files::read_all(locked, kept));
    EXPECT_EQ(kept, "kept");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(files::exists(home + "other.pdf"));
}

}  // namespace
}  // namespace quendo::test

namespace quendo::test {
namespace {

using PrintSettingsPages = Printing;

TEST_F(PrintSettingsPages, PagesShowTheSettingsAndOkStoresThemOrStaysOnTheWrongPage) {
    print_gaiji_pieces = 1;
    print_last_move_emphasis = 2;
    app::CPrintSettingsDialog dialog(&frame(), 1);
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
    EXPECT_EQ(dialog.tabs()->tabText(0), QStringLiteral("印刷"));
    app::CPrint2UPage* page2 = dialog.print2_page();
    EXPECT_TRUE(page2->gaiji_pieces->isChecked());
    EXPECT_FALSE(page2->last_move_font->isEnabled());
    page2->last_move_emphasis->setCurrentIndex(1);
    EXPECT_TRUE(page2->last_move_font->isEnabled());

    // A template typed on three lines; 0 moves per line is refused and nothing is stored.
    app::CPrintPage* page1 = dialog.print_page();
    page1->board_template->setPlainText(QStringLiteral("一\n二\n三"));
    page1->moves_per_line->edit()->setText(QStringLiteral("0"));
    dialog.tabs()->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0], "1 から 100 までの整数を入力してください。");
    EXPECT_NE(print_template[0], "一%c二%c三");

    page1->moves_per_line->edit()->setText(QStringLiteral("8"));
    page1->moves_per_line->Step(1);
    EXPECT_EQ(page1->moves_per_line->edit()->text(), QStringLiteral("9"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(print_template[0], "一%c二%c三");
    EXPECT_EQ(print_moves_per_line, 9);
    EXPECT_EQ(print_last_move_emphasis, 1);
}

// 各種設定 hosts both print pages: every page is checked before any is stored, so a wrong
// field on 印刷 keeps 印刷2's change out of the settings too.
TEST_F(PrintSettingsPages, SettingsSheetHostsThePagesAndStoresNothingUntilAllPass) {
    print_gaiji_pieces = 0;
    app::CSettingsSheet sheet(&frame(), settings::page_print2, false);
    EXPECT_EQ(sheet.ActivePage(), settings::page_print2);
    auto* page1 = qobject_cast<app::CPrintPage*>(sheet.tabs()->widget(settings::page_print));
    auto* page2 = qobject_cast<app::CPrint2UPage*>(sheet.tabs()->widget(settings::page_print2));
    ASSERT_NE(page1, nullptr);
    ASSERT_NE(page2, nullptr);
    page2->gaiji_pieces->setChecked(true);
    page1->moves_per_line->edit()->setText(QStringLiteral("0"));
    sheet.accept();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.ActivePage(), settings::page_print);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "1 から 100 までの整数を入力してください。");
    EXPECT_EQ(print_gaiji_pieces, 0);

    page1->moves_per_line->edit()->setText(QStringLiteral("12"));
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Apply();
    EXPECT_EQ(print_gaiji_pieces, 1);
    EXPECT_EQ(print_moves_per_line, 12);
}

TEST_F(PrintSettingsPages, FontButtonStoresItsChoiceAtOnce) {
    print_hand_font = {"@ＭＳ ゴシック", -120, 0, 0};
    app::choose_hand_font();  // the recording backend answers OK with the seeded font
    EXPECT_EQ(print_hand_font.face.rfind("@", 0), 0u);
    EXPECT_EQ(print_hand_font.height, -120);
    backend.script_dialogs({2});
    print_coord_font.height = -90;
    app::choose_coordinate_font();
    EXPECT_EQ(print_coord_font.height, -90);
}

}  // namespace
}  // namespace quendo::test
