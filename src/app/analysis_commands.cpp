// The analysis command of the game menu: its settings dialog, the run on the game board with
// the window served and the locked menus, and the report opened at the end.
#include <QList>
#include <QMenuBar>

#include "analysis/analysis.h"
#include "app/analysis_dialogs.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/text_programs.h"
#include "program/window_title.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

CMainFrame* frame_ = nullptr;

// The menus the run locks: file, edit, board editing, book and help. The game and view
// menus stay, so the stop command can reach the run.
void enable_menus(bool on) {
    if (!frame_) return;
    const QList<QAction*> menus = frame_->menuBar()->actions();
    for (int i : {0, 1, 3, 4, 6})
        if (i < menus.size()) menus[i]->setEnabled(on);
}

AnalyzeDialogValues dialog_values() {
    AnalyzeDialogValues v;
    const AnalyzeSettings& s = analyze_settings;
    v.side = s.side;
    v.start_move = analysis_proposed_start();
    v.end_move = analysis_proposed_end();
    v.book = s.items & 1;
    v.mate = (s.items >> 1) & 1;
    v.engine = (s.items >> 2) & 1;
    v.mate_seconds = s.mate_seconds;
    v.engine_seconds = s.engine_seconds;
    v.stop_at_finding = s.stop_at_finding;
    v.write_to_record = s.write_to_record;
    v.report_missing_book = s.report_missing_book;
    v.detection_level = s.detection_level;
    return v;
}

analysis_run_options run_options(const AnalyzeDialogValues& v) {
    analysis_run_options o;
    o.start_move = v.start_move;
    o.end_move = v.end_move;
    o.side = v.side;
    o.items = v.book | v.mate << 1 | v.engine << 2;
    o.mate_seconds = v.mate_seconds;
    o.engine_seconds = v.engine_seconds;
    o.detection_level = v.detection_level;
    o.stop_at_finding = v.stop_at_finding;
    o.write_to_record = v.write_to_record;
    o.report_missing_book = v.report_missing_book;
    return o;
}

void refresh() {
    update_frame_title();
    if (frame_) frame_->UpdateCommandUi();
}

}  // namespace

void analyze_record_command() {
    // During a run the command is its stop: the run reads the request at its next poll.
    if (busy_state == busy_kind::analysing) {
        user_abort = 1;
        return;
    }
    if (busy_state != busy_kind::idle) return;
    if (shell_hooks.end_book_reference) shell_hooks.end_book_reference();
    CAnalyzeDlg dialog(frame_, dialog_values());
    if (platform::run_modal(dialog, "CAnalyzeDlg") != QDialog::Accepted) return;
    const analysis_run_options options = run_options(dialog.values());

    analysis_hooks.finding_dialog = [](const std::string& text) {
        return show_finding_dialog(frame_, text);
    };
    analysis_hooks.enable_menus = enable_menus;
    analysis_hooks.refresh = refresh;
    analysis_hooks.record_changed = [] { notify_position_changed(); };
    const int result = analyze_record(options);
    analysis_hooks = {};
    refresh();
    if (result == analysis_no_book || result == analysis_no_report) return;
    if (!open_text_file(analysis_last_report, text_open_order::desktop_first))
        platform::show_error("テキストファイル(" + analysis_last_report +
                             ")の表示に失敗しました。\n" +
                             text_open_failure_hint(analysis_last_report));
}

void install_analysis_commands(CMainFrame* frame) {
    frame_ = frame;
    set_command_handler(cmd::analyze, [] { analyze_record_command(); });
}

}  // namespace quendo::app
