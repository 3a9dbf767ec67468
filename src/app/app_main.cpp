// The program's entry: the test-only options, the backend, the application object and the
// message loop; and the state that --dump-state prints.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/app.h"
#include "app/main_frame.h"
#include "app/print_commands.h"
#include "app/screenshots.h"
#include "app/test_game.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/qt/headless_test_backend.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_links.h"
#include "program/shell_state.h"
#include "settings/env_file.h"

namespace quendo::app {

// Writes one "key: value" line for each value, mostly read from the globals that InitInstance
// filled, so a test sees what start-up settled on. The title and window lines need a main frame,
// and the command line needs the_app; without them those lines are left out.
std::string dump_state() {
    std::ostringstream out;
    out << "instance: " << instance_number << "\n";
    out << "program_folder: " << program_folder << "\n";
    out << "settings_folder: " << settings_folder << "\n";
    out << "record_folder: " << user_record_folder << "\n";
    out << "env_file: " << settings::env_file_path(env_folder, env_name) << "\n";
    // CD mode sets settings_not_loaded as well, so this prints 0 both when the file could not be
    // loaded and when it was skipped on purpose.
    out << "settings_loaded: " << (settings_not_loaded ? 0 : 1) << "\n";
    out << "cd_mode: " << cd_mode << "\n";
    out << "app_mode: " << mode_number(app_mode) << "\n";
    if (main_frame) {
        out << "title: " << main_frame->windowTitle().toStdString() << "\n";
        QRect r = main_frame->normal_rect();
        // The last two numbers are the edges just past the window, not QRect::right() and
        // bottom(), which are one less: left 10 and width 800 print 810, where right() gives 809.
        out << "main_window: " << r.left() << " " << r.top() << " " << r.left() + r.width() << " "
            << r.top() + r.height() << "\n";
    }
    if (the_app) out << "command_line: " << describe(the_app->command_line()) << "\n";
    // With a backend that keeps no record the cast gives null, and no message or dialog lines are
    // printed.
    if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend())) {
        for (const auto& e : recording->events()) {
            using T = platform::RecordedEvent::Type;
            if (e.type == T::message_box) out << "message: " << e.text << "\n";
            if (e.type == T::dialog) out << "dialog: " << e.text << "\n";
        }
    }
    return out.str();
}

namespace {
// Goes to standard output and leaves out the test-only options that run_application also takes.
void print_usage() {
    std::printf(
        "使い方: quendo [オプション] [ファイル [+手数]]\n"
        "  ファイル      棋譜 (kif, ki2, csa, bod ...) または定跡 (qj2) を開く\n"
        "  +N            開いた棋譜の N 手目へ\n"
        "  /E名前        環境ファイル 名前.env を使う\n"
        "  /CD           CD モード (設定を書き込まない)\n"
        "  /X数 /Y数     メインウィンドウの位置\n"
        "  /KX数 /KY数   棋譜ウィンドウの位置\n"
        "  /G ファイル   棋譜の終わりから対局を再開する\n"
        "  /R ファイル   棋譜を再現する\n"
        "  /B            盤面編集を始める\n"
        "  /C            クリップボードの棋譜を貼り付ける\n"
        "  /P ファイル   印刷して終了する\n"
        "  --print-pdf PDF  印刷をプリンタではなく PDF ファイルへ\n"
        "オプションは - でも / でも始められ、大文字小文字を区別しません。\n");
}
}  // namespace

// Needs the QApplication to exist already, since it owns the translators and keeps them until the
// end. One of the two files is enough for a true result.
bool load_qt_translations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char* name : {"qtbase_ja", "qtmultimedia_ja"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = true;
        } else {
            // A translator that did not load is dropped at once instead of staying with the
            // application object.
            delete translator;
        }
    }
    return loaded;
}

// Takes its own options out of the arguments and leaves the rest, in their order, to InitInstance.
// Returns 0 after the help text, 1 without a home folder, and otherwise the status worked out
// after the message loop.
int run_application(int argc, char** argv) {
    bool headless = false, dump = false, help = false;
    int hold_ms = 0;
    std::string hold_file;
    std::string screenshot_folder;
    std::string test_game_peer, test_game_moves;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless-test") {
            headless = true;
        } else if (a == "--dump-state") {
            // The options below that need a value are matched only when enough arguments follow. A
            // "--hold-ms" in last place therefore falls through to the final branch and is passed
            // on like a file name.
            dump = true;
        } else if (a == "--hold-ms" && i + 1 < argc) {
            hold_ms = std::atoi(argv[++i]);
        } else if (a == "--hold-file" && i + 1 < argc) {
            hold_file = argv[++i];
        } else if (a == "--screenshots" && i + 1 < argc) {
            screenshot_folder = argv[++i];
        } else if (a == "--test-game" && i + 2 < argc) {
            test_game_peer = argv[++i];
            test_game_moves = argv[++i];
        } else if (a == "--print-pdf" && i + 1 < argc) {
            // Must be set before InitInstance, because a /P on the command line prints from within
            // it.
            set_print_pdf_path(argv[++i]);
        } else {
            // Only noted here; the help is shown after the loop, before any Qt object exists, so
            // it needs no display.
            if (a == "--help" || a == "-h" || a == "/?") help = true;
            args.push_back(std::move(a));
        }
    }
    if (help) {
        print_usage();
        return 0;
    }
    // The settings and records live in the user's home; a shared folder never stands in for
    // a missing one.
    if (files::home_folder().empty()) {
        std::fprintf(stderr,
                     "ホームフォルダが分かりません。HOME が設定されておらず、"
                     "ユーザー情報にもありません。\n");
        return 1;
    }
    // Qt picks its platform while QApplication is being constructed, so the variable has to be set
    // before that.
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication qt_app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendo"));
    load_qt_translations();
    std::unique_ptr<platform::Backend> backend;
    // Screenshots are taken on the real display, with the recording backend answering
    // the opening screens so that start-up does not wait for a person.
    if (headless || !screenshot_folder.empty())
        backend = std::make_unique<platform::HeadlessTestBackend>();
    else
        backend = std::make_unique<platform::QtBackend>();
    // InitInstance calls the platform functions from its first line, so the backend goes in first.
    // It and the links are declared outside the block below and so outlive the application object.
    platform::set_backend(backend.get());
    platform::QtLinkTransports links;
    platform::set_link_transports(&links);

    int code = 0;
    {
        // The block ends the application object, and the main frame with it, while Qt and the
        // backend still exist.
        CTanzaApp app;
        app.InitInstance(args);
        CMainFrame* frame = app.frame();
        if (frame) {
            QObject::connect(&qt_app, &QApplication::lastWindowClosed, &qt_app,
                             &QApplication::quit);
            // Only the test mode plays a game by itself.
            if (headless && !test_game_peer.empty() &&
                !start_test_game(frame, test_game_peer, test_game_moves)) {
                code = 2;
                // Queued for the message loop; a window closed before exec() would leave the loop
                // running with nothing to end it.
                QTimer::singleShot(0, frame, [frame] { frame->close(); });
            }
            if (!screenshot_folder.empty()) {
                // Runs inside the loop below, so the reference to code is still valid when the
                // pictures are taken.
                QTimer::singleShot(300, frame, [frame, screenshot_folder, &code] {
                    if (!take_screenshots(frame, screenshot_folder)) code = 1;
                    frame->close();
                    // The pictures leave the program in a mode whose close asks a question (the
                    // book editor with an unsaved book); the scripted answers keep it open, and
                    // a picture run must end anyway. exit() ends the loop without asking the
                    // windows again, as quit() would.
                    QCoreApplication::exit(code);
                });
            }
            if (dump) {
                // Waits for the first turn of the loop, when start-up is complete. A hold file
                // takes precedence: hold_ms counts only when no file was named, and its default 0
                // closes the window right after the output.
                QTimer::singleShot(0, frame, [frame, hold_ms, hold_file] {
                    std::cout << dump_state() << std::flush;
                    if (hold_file.empty()) {
                        QTimer::singleShot(hold_ms, frame, [frame] { frame->close(); });
                        return;
                    }
                    // Open until the file appears (a test's signal), a minute at most.
                    auto* poll = new QTimer(frame);
                    auto* waited = new QElapsedTimer;
                    waited->start();
                    QObject::connect(poll, &QTimer::timeout, frame,
                                     [frame, poll, waited, hold_file] {
                                         if (!files::exists(hold_file) && waited->elapsed() < 60000)
                                             return;
                                         poll->stop();
                                         // The stopwatch is no QObject and has no parent, so it is
                                         // deleted by hand, after the timer is stopped so that no
                                         // later tick can use it. The timer itself belongs to the
                                         // frame.
                                         delete waited;
                                         frame->close();
                                     });
                    poll->start(50);
                });
            }
            const int loop = qt_app.exec();
            // The first status that is not 0 wins: the test game or the pictures, then the loop,
            // then the command-line actions. A failed print leaves code and loop at 0, so
            // exit_code() makes the result 1.
            if (code == 0) code = loop;
            if (code == 0) code = app.exit_code();
        }
        // Has to run while the backend is still set, since it writes the profile and releases the
        // instance number through the platform functions.
        app.ExitInstance();
    }
    // Both pointers are withdrawn before the objects they point to are destroyed at the return.
    platform::set_link_transports(nullptr);
    platform::set_backend(nullptr);
    return code;
}

}  // namespace quendo::app
