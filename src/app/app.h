// The application object: everything between the start of the process and the message
// loop (InitInstance), the help and about commands and the recent files of the file menu,
// and the exit (ExitInstance).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace quendo {
class CTanzaDoc;
}

namespace quendo::app {

class CMainFrame;

// Writes the settings file. The program's own files and folders are absolute in memory from
// the start on, but a path inside the program folder is stored relative to it, as the
// defaults are, so that the file still serves when the program is moved or reinstalled.
void write_settings_file();

class CTanzaApp {
  public:
    CTanzaApp();
    ~CTanzaApp();

    // Start-up in its fixed order; the arguments are the command line without the program
    // name. Always returns 1: failures are reported and the program runs on.
    int InitInstance(const std::vector<std::string>& args);
    int ExitInstance();
    void OnHelpFinder();
    void OnAppAbout();
    void OnOpenRecentFile(int id);

    CMainFrame* frame() const { return frame_.get(); }
    CTanzaDoc* document() const { return document_.get(); }
    const CommandLine& command_line() const { return command_line_; }
    // The program's exit status as the command-line actions left it: 1 when printing from
    // the command line printed nothing, else 0.
    int exit_code() const { return exit_code_; }

  private:
    void ReadSettings();
    void CheckSoundAndScreen();
    void MakePathsAbsolute();
    void FindTextEditor();
    void RunCommandLineActions();
    void InstallCommands();

    CommandLine command_line_;
    std::unique_ptr<CTanzaDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    int held_instance_ = 0;
    int exit_code_ = 0;
};

// The process's one application object (null outside run_application and the tests).
extern CTanzaApp* the_app;

// The program: arguments as main gets them. Test-only options: --headless-test runs on
// the offscreen platform with the recording backend; --dump-state prints the state after
// start-up and closes the window (after --hold-ms milliseconds, or once the file named by
// --hold-file exists, when given).
int run_application(int argc, char** argv);

// The state --dump-state prints.
std::string dump_state();

// Installs Qt's own Japanese texts (file, colour, font and print dialogs, message-box
// buttons) from the system's Qt translations. False when none was found; the dialogs then
// keep Qt's English.
bool load_qt_translations();

}  // namespace quendo::app
