// The fixture of the UI tests (the QApplication is made by their main): the recording
// backend with fresh folders, and the shell's process-wide values back at their defaults.
#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/commands.h"
#include "app/main_frame.h"
#include "platform/files.h"
#include "position/setup.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/board_edit_ops.h"
#include "support/paths.h"

namespace quendo::test {

class ShellTest : public BackendFixture {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the application with the arguments; the recording backend answers for the
    // person.
    app::CTanzaApp& start(const std::vector<std::string>& args = {});
    // Closes the main window as the user would; true when it closed.
    bool close_frame();

    std::string dir;
    std::string settings;
    std::unique_ptr<app::CTanzaApp> application;
};

inline void ShellTest::SetUp() {
    BackendFixture::SetUp();
    dir = make_temp_dir();
    settings = dir + "settings/";
    files::make_directories(settings);
    files::make_directories(dir + "records/");
    backend.set_folders({source_dir() + "resources/", settings, dir + "records/"});
    backend.set_sound(true, true);
    // The program folder holds the real voice clips: each ends at once instead of holding the
    // test for its length.
    backend.set_sounds_end_on_pump(true);
    settings::restore_default_settings();
    app_mode = shell_mode::normal;
    busy_state = busy_kind::idle;
    drag_state = 0;
    instance_number = 1;
    env_name = "QUENDO7D";
    env_named = 0;
    cd_mode = 0;
    settings_not_loaded = 0;
    cmdline_action = 0;
    print_on_start = 0;
    startup_done = 0;
    toolbar_text_shown = 1;
    recent_list = CRecentList();
    shell_hooks = ShellHooks{};
    platform::modal_dialog_open = 0;
    board_edit_on = 0;
    // The handicap of an earlier test's game would open the next game's dialog on it; the
    // new record below lays out the even start.
    teai = teai_even;
    // A record, its file name and its modified mark left by an earlier test in the same
    // process would show in the title and the save questions.
    new_record();
}

inline void ShellTest::TearDown() {
    if (application) {
        if (application->frame() && application->frame()->isVisible()) {
            backend.script_answers({platform::Answer::yes, platform::Answer::yes});
            busy_state = busy_kind::idle;
            app_mode = shell_mode::normal;
            application->frame()->close();
        }
        application->ExitInstance();
        application.reset();
    }
    // Tests of other fixtures in this program do not reset the editing flag themselves.
    board_edit_on = 0;
    BackendFixture::TearDown();
}

inline app::CTanzaApp& ShellTest::start(const std::vector<std::string>& args) {
    application = std::make_unique<app::CTanzaApp>();
    application->InitInstance(args);
    return *application;
}

inline bool ShellTest::close_frame() {
    application->frame()->close();
    QApplication::processEvents();
    return !application->frame()->isVisible();
}

}  // namespace quendo::test
