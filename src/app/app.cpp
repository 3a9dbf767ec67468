#include "app/app.h"

#include <QApplication>
#include <QFontDialog>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "app/analysis_dialogs.h"
#include "app/book_commands.h"
#include "app/clipboard_commands.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/file_menu.h"
#include "app/main_frame.h"
#include "app/mate_commands.h"
#include "app/mate_match.h"
#include "app/print_commands.h"
#include "app/record_window.h"
#include "app/replay_commands.h"
#include "app/shell_commands.h"
#include "book/book_editor.h"
#include "platform/files.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "platform/qt/qt_backend.h"
#include "position/board_tables.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/kifu_tree.h"
#include "search/learn.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "shell/startup_rules.h"

namespace quendo::app {

CTanzaApp* the_app = nullptr;

namespace {

bool path_exists(const std::string& path) {
    return files::exists(path);
}

bool is_relative(const std::string& path) {
    return !path.empty() && path.front() != '/';
}

void make_absolute(std::string& path) {
    if (is_relative(path)) path = program_folder + path;
}

std::string extension_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

CTanzaApp::CTanzaApp() {
    the_app = this;
}

CTanzaApp::~CTanzaApp() {
    clear_command_handlers();
    frame_.reset();
    if (main_document == document_.get()) main_document = nullptr;
    if (the_app == this) the_app = nullptr;
}

int CTanzaApp::InitInstance(const std::vector<std::string>& args) {
    // Who runs us: the operating system as reports name it, and this copy's number among the
    // copies running now (the windows of later copies are shifted by it).
    os_name = platform::os_name();
    instance_number = platform::claim_instance_number(32);
    held_instance_ = instance_number <= 32 ? instance_number : 0;
    // The recent files come from the profile before anything can add to them.
    recent_list.Load();
    // Where resources are installed, where settings are kept and where records go.
    platform::Folders folders = platform::folders();
    program_folder = folders.program;
    settings_folder = folders.settings;
    env_folder = folders.settings;
    user_record_folder = folders.records;
    // The command line decides which environment file is read and whether it is read at all
    // (CD mode keeps the defaults), so it is parsed before the settings.
    command_line_ = parse_command_line(args, path_exists);
    env_name = command_line_.env_name;
    env_named = command_line_.env_named ? 1 : 0;
    print_on_start = command_line_.print ? 1 : 0;
    // Started to print, the program ends by itself: from here on no message box waits for a
    // person (a failure's reason, the missing sound device, a settings file not found go to
    // the error output), and the exit status tells whether the page was printed.
    const std::vector<StartupAction> actions = startup_actions(command_line_);
    if (std::find(actions.begin(), actions.end(), StartupAction::print) != actions.end())
        if (auto* qt = dynamic_cast<platform::QtBackend*>(&platform::backend()))
            qt->set_unattended(true);
    cd_mode = command_line_.cd_mode ? 1 : 0;
    settings_not_loaded = cd_mode;
    // The environment file, then the few values the profile keeps beside it.
    ReadSettings();
    // Window positions given on the command line win over the stored ones.
    if (command_line_.main_x) main_window_rect.x = *command_line_.main_x;
    if (command_line_.main_y) main_window_rect.y = *command_line_.main_y;
    if (command_line_.record_x) record_window_rect.x = *command_line_.record_x;
    if (command_line_.record_y) record_window_rect.y = *command_line_.record_y;
    cmdline_action = command_line_.action ? 1 : 0;
    // Paths stored relative to the program folder become absolute once, here.
    MakePathsAbsolute();
    // The editor the list files are opened with, when the settings name none.
    FindTextEditor();
    // What the desktop offers: a sound output for the voices, and a screen whose depth and
    // size choose the piece set and the window sizes.
    CheckSoundAndScreen();
    // CD mode is entered only by its option: there are no CD-ROM drives to detect. Records
    // are saved in the user's record folder unless the settings name another.
    if (record_folder.empty()) record_folder = user_record_folder;
    platform::set_warning_sound_enabled(warning_beep_enabled != 0);

    // The document, the main frame and its commands, then the frame's window (its creation
    // shows the opening screens).
    document_ = std::make_unique<CTanzaDoc>();
    main_document = document_.get();
    frame_ = std::make_unique<CMainFrame>(document_.get());
    if (auto* qt = dynamic_cast<platform::QtBackend*>(&platform::backend())) {
        qt->set_main_window(frame_.get());
        qt->set_status_sink(
            [frame = frame_.get()](int, const std::string& text) { frame->set_status_text(text); });
    }
    InstallCommands();
    if (!frame_->OnCreate()) {
        platform::show_error("メインウィンドウが作成できません。");
        return 1;
    }

    // The tables every subsystem reads, and the record's node pool.
    if (shell_hooks.stamp_date_time) shell_hooks.stamp_date_time();
    init_board_tables();
    if (kifu_alloc_pool() != 0) platform::show_error("メモリ不足です。");
    app_mode = shell_mode::normal;
    drag_state = 0;
    // Fonts, bitmaps, the palette and the comment box belong to the view, which loads them.
    if (shell_hooks.load_view_resources) shell_hooks.load_view_resources();
    update_frame_title();
    frame_->ActivateFrame();
    // From here on commands may run: the command line's own actions are the first.
    startup_done = 1;
    RunCommandLineActions();
    // The network links need no start-up of their own: each opens its socket when a game asks.
    return 1;
}

void CTanzaApp::ReadSettings() {
    if (!cd_mode) {
        if (settings::load_env_file(env_folder, env_name, env_named != 0) != 0)
            settings_not_loaded = 1;
        piece_set = static_cast<std::uint8_t>(
            std::clamp(platform::profile_int("Piece", "type", 255), 0, 255));
        startup_piece_style = std::clamp(platform::profile_int("Piece", "font", 0), 0, 4);
        toolbar_text_shown =
            std::clamp(platform::profile_int("toolbar", "text", toolbar_text_shown), 0, 1);
    } else {
        startup_piece_style = 0;
    }
}

namespace {

// The settings that start-up joins to the program folder.
std::vector<std::string*> program_paths() {
    std::vector<std::string*> paths = {&book_folder, &opening_wave_path, &tsume_folder,
                                       &record_database_path, &tsume_database_path};
    for (int i = 0; i < 10; ++i) paths.push_back(&book_file_table[static_cast<std::size_t>(i)]);
    return paths;
}

}  // namespace

void write_settings_file() {
    std::vector<std::pair<std::string*, std::string>> absolute;
    for (std::string* path : program_paths()) {
        if (program_folder.empty() || path->size() <= program_folder.size() ||
            path->compare(0, program_folder.size(), program_folder) != 0)
            continue;
        absolute.emplace_back(path, *path);
        path->erase(0, program_folder.size());
    }
    settings::write_env_file(settings::env_file_path(env_folder, env_name));
    for (auto& [path, value] : absolute) *path = value;
}

void CTanzaApp::MakePathsAbsolute() {
    for (std::string* path : program_paths()) make_absolute(*path);
    learn_folder = settings_folder;
    book_hash_folder = program_folder;
}

void CTanzaApp::FindTextEditor() {
    if (!editor_path.empty()) return;
    // Graphical editors first: the list files are opened from the menus, not a terminal.
    static const char* const editors[] = {
        "gnome-text-editor", "gedit", "kate", "mousepad", "pluma", "xed", "featherpad", "leafpad"};
    for (const char* name : editors) {
        std::string found = platform::find_program(name);
        if (!found.empty()) {
            editor_path = found;
            return;
        }
    }
}

void CTanzaApp::CheckSoundAndScreen() {
    const bool device = platform::sound_output_available();
    // A desktop's sound output plays 22 kHz 16-bit: the format mask is that of a usable one.
    sound_capability = static_cast<std::uint8_t>(
        sound_capability_of(device, true, device ? 0x40 : 0, accept_formatless_wave_device != 0));
    const bool voices =
        byoyomi_voice || move_reading_voice || replay_reading_voice || message_voice;
    std::string warning = sound_warning(sound_capability, device, voices);
    if (!warning.empty()) platform::show_warning(warning);
    if (sound_capability < 2) {
        byoyomi_voice = move_reading_voice = replay_reading_voice = message_voice = 0;
    }

    const platform::ScreenInfo screen = platform::screen_info();
    if (screen.bits_per_pixel >= 24) {
        screen_colours = 16777216;
        screen_bpp = 24;
    } else {
        screen_bpp = std::max(1, screen.bits_per_pixel);
        screen_colours = 1u << std::min(screen_bpp, 24);
    }
    if (screen_colours < 256) {
        board_grain = 4;
        stand_grain = 4;
        palette_display = 0;
    }
    const int chosen = choose_piece_set(piece_set, screen_bpp, screen_colours, screen.height);
    if (chosen != piece_set) {
        piece_set = static_cast<std::uint8_t>(chosen);
        CellSize cell = cell_size_of_class(size_class_of_piece_set(chosen, screen_bpp));
        CellSize natural = default_main_size(cell, 22, 0, 22);
        main_window_rect.width = natural.width;
        main_window_rect.height = natural.height;
        const FloatingPlaces places = default_floating_places(
            main_window_rect, cell,
            {record_window_rect, branch_window_rect, comment_window_rect, book_window_rect},
            record_window_least_width(), screen.width, screen.height);
        record_window_rect = places.record;
        branch_window_rect = places.branch;
        comment_window_rect = places.comment;
        book_window_rect = places.book;
    }
    if (board_grain == 255) board_grain = screen_colours < 256 ? 4 : 0;
    if (stand_grain == 255) stand_grain = screen_colours < 256 ? 4 : 3;
    installed_memory_mb = static_cast<int>(platform::installed_memory() >> 20);
}

void CTanzaApp::RunCommandLineActions() {
    const CommandLine& line = command_line_;
    const std::vector<StartupAction> actions = startup_actions(line);
    bool opened = false, book = false;
    for (StartupAction action : actions) {
        switch (action) {
            case StartupAction::open_file:
                if (extension_of(line.file) == "qj2") {
                    book = true;
                    opened = shell_hooks.open_book && shell_hooks.open_book(line.file);
                    // A book opens its editor, where only printing (the board page) follows.
                    if (actions.back() != StartupAction::print) return;
                    break;
                }
                if (shell_hooks.open_record) opened = shell_hooks.open_record(line.file);
                break;
            case StartupAction::paste:
                if (shell_hooks.paste_record) opened = shell_hooks.paste_record();
                break;
            case StartupAction::go_to_move:
                if (opened && !book && shell_hooks.go_to_move)
                    shell_hooks.go_to_move(*line.goto_move);
                break;
            case StartupAction::replay:
                if (opened && old_replay && kifu_length() > 0 && shell_hooks.start_replay)
                    shell_hooks.start_replay();
                break;
            case StartupAction::resume:
                if (opened && shell_hooks.resume_game) shell_hooks.resume_game();
                break;
            case StartupAction::board_edit:
                if (shell_hooks.begin_board_edit) shell_hooks.begin_board_edit();
                break;
            case StartupAction::print: {
                // Printing from the command line ends the program whether or not the page
                // was printed; a file that could not be read or a page that could not be
                // printed has been reported with its reason, and the exit status says so.
                bool printed = false;
                if (opened && shell_hooks.print) {
                    const std::string ext = extension_of(line.file);
                    printed = shell_hooks.print(ext == "kif" || ext == "ki2" || ext == "csa");
                }
                if (!printed) exit_code_ = 1;
                // Book editing refuses to close the window: it ends first, the book unchanged.
                if (book) book_edit_finish();
                // The close waits for the message loop: a window closed before the loop
                // runs would leave the program running without a window.
                QTimer::singleShot(0, frame_.get(), [frame = frame_.get()] { frame->close(); });
                break;
            }
        }
    }
}

int CTanzaApp::ExitInstance() {
    platform::write_profile_int("Piece", "type", piece_set);
    platform::write_profile_int("Piece", "font", startup_piece_style);
    platform::write_profile_int("toolbar", "text", toolbar_text_shown);
    if (held_instance_ != 0) platform::release_instance_number(held_instance_);
    held_instance_ = 0;
    recent_list.Save();
    if (shell_hooks.free_view_resources) shell_hooks.free_view_resources();
    kifu_free_pool();
    save_profile_at_exit();
    return 0;
}

void CTanzaApp::OnHelpFinder() {
    const std::string path = program_folder + "help/index.html";
    if (!platform::open_document(path))
        platform::show_warning("ヘルプファイル(" + path + ")が開けません。");
}

void CTanzaApp::OnAppAbout() {
    CAboutDlg about(frame_.get());
    platform::run_modal(about, "Quendoについて");
}

void CTanzaApp::OnOpenRecentFile(int id) {
    const std::string path = recent_list.GetAt(id - cmd::recent_first);
    if (path.empty()) return;
    if (save_confirm && !kifu_pool.empty() && kifu_modified() && extension_of(path) != "qj2") {
        platform::Answer a =
            shell_hooks.ask_save_record ? shell_hooks.ask_save_record() : platform::Answer::cancel;
        if (a == platform::Answer::cancel) return;
    }
    if (shell_hooks.open_recent_file) shell_hooks.open_recent_file(path);
}

void CTanzaApp::InstallCommands() {
    install_shell_commands();
    install_file_menu_commands(frame_.get());
    install_exchange_commands(frame_.get());
    install_mate_commands(frame_.get());
    install_mate_match_command(frame_.get());
    install_replay_commands(frame_.get());
    install_print_commands(frame_.get());
    install_book_commands(frame_.get());
    install_analysis_commands(frame_.get());
    install_learning_hooks();
    set_command_handler(cmd::help, [this] { OnHelpFinder(); });
    set_command_handler(cmd::about, [this] { OnAppAbout(); });
    set_command_handler(cmd::exit, [this] { frame_->close(); });
    for (int id = cmd::recent_first; id <= cmd::recent_last; ++id)
        set_command_handler(id, [this, id] { OnOpenRecentFile(id); });
    set_command_handler(cmd::main_toolbar, [this] {
        frame_->main_toolbar()->setVisible(!frame_->main_toolbar()->isVisible());
    });
    set_command_handler(cmd::replay_toolbar, [this] {
        frame_->replay_toolbar()->setVisible(!frame_->replay_toolbar()->isVisible());
    });
    set_command_handler(cmd::status_bar, [this] {
        frame_->statusBar()->setVisible(!frame_->statusBar()->isVisible());
    });
    set_command_handler(cmd::toolbar_text, [this] {
        if (toolbar_text_shown)
            frame_->HideToolbarText();
        else
            frame_->ShowToolbarText();
    });
    set_command_handler(cmd::status_font, [this] {
        QFont current(QString::fromStdString(platform::font_family_for(status_font.face)));
        if (status_font.height != 0) current.setPixelSize(std::abs(status_font.height));
        if (std::optional<int> scripted = platform::scripted_dialog("メッセージフォント")) {
            if (*scripted != 1) return;
        } else {
            bool ok = false;
            const int saved = platform::modal_dialog_open;
            platform::modal_dialog_open = 1;
            QFont chosen = QFontDialog::getFont(&ok, current, frame_.get());
            platform::modal_dialog_open = saved;
            if (!ok) return;
            status_font.face = chosen.family().toStdString();
            status_font.height =
                -(chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSize() * 4 / 3);
            status_font.weight = chosen.weight();
            status_font.italic = chosen.italic() ? 1 : 0;
        }
        frame_->ApplyStatusFont();
    });
}

}  // namespace quendo::app
