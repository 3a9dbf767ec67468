// The mate-problem batch run: every record file of one kind in a folder (and, when asked, its
// subfolders) is read, solved as a mate problem and/or checked for alternative mates, and
// written back as KIF or KI2, with a text report of the whole run beside the files.
#pragma once

#include <functional>
#include <string>

#include "program/shell_state.h"

namespace quendo {

// The choices of the batch dialog that the environment file does not keep (the target type,
// output format and time limit are settings).
struct tsume_batch_choices {
    int solve = 1;       // solve each problem
    int check = 0;       // check each problem for alternative mates
    int subfolders = 0;  // walk the subfolders too
    std::string folder;  // ends in '/' once a run has started
    std::string comment;
};

// Run state.
extern int batch_count;
extern int batch_stop;
extern int batch_running;
extern std::string batch_report;

// What the run asks of the user interface between files (each may be empty).
struct batch_ui_hooks {
    std::function<void(const std::string& title)> show_title;
    // Solving while a problem is solved, checking its alternatives while it is checked, idle
    // between.
    std::function<void(solve_kind state)> set_solve_state;
    // The record and position changed: board, record and branch windows are drawn anew.
    std::function<void()> record_changed;
    // A problem's result said aloud: no mate (or the memory ran out), out of time.
    std::function<void()> speak_no_mate;
    std::function<void()> speak_time_over;
};
extern batch_ui_hooks batch_ui;

// The megabytes the report shows for the two mate-memory settings (entry counts).
int tsume_short_mem_mb(int entries);
int tsume_long_mem_mb(int entries);

// The target files' extension: "kif", "ki2", "bod".
const char* batch_target_extension(int type);

// The run after the dialog: writes the report head, walks the folder, appends the end and
// returns 0; 255 when the report cannot be created (the error was shown). The report's path
// is left in batch_report; opening it is the caller's. The run ends the folder in '/' and,
// when board diagrams are checked, turns solving on (a diagram has no author's line to
// check), so the choices as the dialog shows them next time are the ones the run made.
int run_tsume_batch(tsume_batch_choices& choices);
// The walk of one folder: 0.
int tsume_batch_folder(const tsume_batch_choices& choices, const std::string& folder, int type);
// One file: 0 done or skipped, 1 the file could not be read, -1 stopped by the user.
int tsume_batch_file(const tsume_batch_choices& choices, const std::string& name, int type,
                     const std::string& folder);

}  // namespace quendo
