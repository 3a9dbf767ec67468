/*
 * Carries out the mate commands: solving the shown position, checking a line for alternative mates
 * and running a folder as a batch. Giving a command while one of them runs turns into a stop
 * request through user_abort. Otherwise the command gathers its settings, holds a running_solver
 * around the solver call and gives its final report once that object is gone.
 * install_mate_commands has to run first, as it sets the frame and registers the handlers.
 * Settings, record position and counts are shared through process-wide globals.
 */
#include "app/mate_commands.h"

#include <QApplication>
#include <QMainWindow>
#include <ctime>

#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "app/mate_dialogs.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/apply_move.h"
#include "play/sound.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/input_history.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/text_programs.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "settings/ui/settings_sheets.h"
#include "shell/command_ids.h"
#include "tsume/alt_mate.h"
#include "tsume/batch.h"
#include "tsume/mate_messages.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"

namespace quendo {}  // namespace quendo

namespace quendo::app {

std::function<void()> hint_command;

namespace {

// Null until install_mate_commands sets it, hence the tests before its buttons or title are
// touched. It is also the parent of the dialogs.
CMainFrame* frame_ = nullptr;

bool shift_held() {
    return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

// An empty text means there is nothing to report, so the beep, the voice and the box are dropped
// with it.
void show(const MateMessage& m) {
    if (m.text.empty()) return;
    if (m.beep) platform::play_warning_beep();
    if (m.voice == "tumi")
        speak_tumi();
    else if (m.voice == "fuzumi")
        speak_fuzumi();
    if (m.status) platform::set_status_text(m.text);
    switch (m.box) {
        case MateMessage::error:
            platform::show_error(m.text, tsume_product_name);
            break;
        case MateMessage::warning:
            platform::show_warning(m.text, tsume_product_name);
            break;
        case MateMessage::info:
            platform::show_info(m.text, tsume_product_name);
            break;
        default:
            break;
    }
}

// The two texts are shared globals, so the stamp call comes before they are read.
std::string stamp_now() {
    stamp_date_time();
    return date_stamp_text + " " + time_stamp_text;
}

// The interface while a mate command runs: busy, the mate button turned into its stop
// button, the title; all put back by the destructor on every way out.
class running_solver {
  public:
    // user_abort is cleared so that an old stop request cannot end the new run. The title comes
    // last because its source, added in install_mate_commands, reads solve_state.
    explicit running_solver(solve_kind state) {
        busy_state = busy_kind::searching;
        solve_state = state;
        user_abort = 0;
        if (frame_) frame_->SetStopMateButton();
        update_frame_title();
    }
    // The states go back to idle before the title is rebuilt, or it would still show the run. The
    // abort flag is cleared too, so a stop ends only the run it was meant for.
    ~running_solver() {
        solve_state = solve_kind::idle;
        busy_state = busy_kind::idle;
        user_abort = 0;
        if (frame_) frame_->RestoreHintMateButtons();
        update_frame_title();
    }
};

// A request to stop whatever mate command runs: the solver reads it at its next poll.
bool stop_if_running() {
    // False tells the caller that nothing ran and it may start its own work. With any other busy
    // state the command is used up as a stop request.
    if (busy_state == busy_kind::idle) return false;
    user_abort = 1;
    return true;
}

bool replay_blocks() {
    return app_mode == shell_mode::replay && replay_is_running();
}

void leave_board_edit() {
    if (app_mode == shell_mode::editing && shell_hooks.end_board_edit) shell_hooks.end_board_edit();
}

}  // namespace

void solve_mate(bool own_king) {
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    if (replay_blocks()) return;
    if (stop_if_running()) return;
    leave_board_edit();
    // Without variations the solution replaces the record's line after this move: a
    // modified record is offered for saving first.
    if (!kifu_branching && save_confirm && kifu_modified() && kifu_has_next_move() &&
        app_mode != shell_mode::book_editing &&
        ask_save_record_direct() == platform::Answer::cancel)
        return;
    // Shift held: the mate settings first; their Cancel cancels the solve.
    if (shift_held() && DoTumeSettingsSheet(frame_) != 0) return;
    // The side that gives mate. With sente to move, own_king false gives sente; own_king true
    // gives the opponent, and for_side_to_move becomes false.
    const int side = own_king ? opponent_of(teban) : teban;
    MateOutcome o;
    o.for_side_to_move = side == teban;
    o.sente_to_move = teban == sente;
    o.handicap = teai != teai_even;
    o.cur_move_no = cur_move_no;
    o.has_author = !kifu_header[hdr_author].empty();
    {
        running_solver running(solve_kind::solving);
        // Only a solve from the start of the record stamps the start time; one from move 5 leaves
        // that header as it is.
        if (cur_move_no == 0) kifu_set_header(hdr_start_time, stamp_now());
        platform::set_status_text("コンピュータが思考中です...");
        // Elapsed clock time is measured here, apart from the seconds the solver itself reports;
        // the message builder gets both.
        const std::time_t start = platform::wall_clock();
        o.result = tsume_solve(side, 1599, 0, &o.seconds);
        o.wall_seconds = static_cast<int>(platform::wall_clock() - start);
        // The end time is written only for a mate by the side to move. A solve against its own
        // king leaves the header alone, whatever the result.
        if (o.result > 0 && side == teban) kifu_set_header(hdr_end_time, stamp_now());
    }
    platform::set_status_text("");
    if (o.result > 0) {
        // cur_move is read for the message just below, so the ply is set and the pointers
        // refreshed first.
        cur_ply = 0;
        refresh_cur_pointers();
        o.first_move = move_text_on_board(3, 1, cur_move.from, cur_move.to, 0);
        // The solution went into the record: the record and branch windows show it.
        notify_position_changed();
    }
    // Only a proven no-mate for the side to move is noted in the record, and only with the setting
    // on. Other results without a mate add no comment.
    if (o.result == tsume_no_mate && side == teban && tsume_comment_record) {
        kifu_add_comment_to(kifu_current, no_mate_comment(o.seconds));
        if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(true);
        notify_position_changed();
        update_frame_title();
    }
    // The running_solver block has ended by now, so buttons and title are back to normal before a
    // message box opens.
    show(mate_result_message(o));
}

namespace {

// The settings dialog of the check, asked again while the numbers are refused. False when
// cancelled.
bool ask_yozume_settings() {
    YozumeSettings s = YozumeSettings::current();
    // Raises an absolute limit too short for the rest of the line. With 20 moves left, 15 is below
    // 19 and becomes 20 + 49 = 69; with 16 left, 15 is not below 15 and stays.
    const int left = kifu_length() - cur_move_no;
    if (s.n_absolute < left - 1) s.n_absolute = left + 49;
    // Each round builds a new dialog from the values just entered, so refused numbers come back
    // for correction. The globals stay untouched until store() after the loop; Cancel leaves them
    // as they were.
    for (;;) {
        CYozumeDlg dialog(frame_, s, s.drop_free || shift_held());
        if (platform::run_modal(dialog, "余詰を調べる") != QDialog::Accepted) return false;
        s = dialog.values();
        const std::string error = yozume_limit_error(s.limit_mode, s.n_relative, s.n_absolute);
        if (error.empty()) break;
        platform::show_error(error, tsume_product_name);
    }
    s.store();
    return true;
}

}  // namespace

void check_yozume() {
    if (replay_blocks()) return;
    if (stop_if_running()) return;
    leave_board_edit();
    // The settings are asked before running_solver exists, so Cancel needs no interface clean-up.
    if (!ask_yozume_settings()) return;
    int result = 0;
    {
        running_solver running(solve_kind::checking_alternatives);
        platform::set_status_text("コンピュータが思考中です...");
        // Mode 1 takes the absolute limit, any other mode the addition to the author's length.
        // With 4 and 15 set, mode 0 passes 4 and mode 1 passes 15.
        const int n = yozume_limit_mode == 1 ? yozume_n_absolute : yozume_n_relative;
        result = run_yozume_check(yozume_limit_mode, teban, n, yozume_promo_free,
                                  yozume_time_limit_on ? yozume_seconds_per_position : 0,
                                  yozume_method, yozume_check_order, yozume_drop_free);
    }
    platform::set_status_text("");
    if (result != tsume_no_king && result != tsume_in_check && result != tsume_no_memory &&
        result != tsume_no_thread) {
        // The check stepped through the record and wrote variations and comments.
        if (shell_hooks.record_changed) shell_hooks.record_changed();
        notify_position_changed();
    }
    show(yozume_result_message(result, yozume_count, higentei_count, tejun_zengo_count, ukai_count,
                               teban == sente, teai != teai_even));
}

namespace {

// The lists are loaded together on first use and live until the program ends. Index 0 is folders,
// 1 comments, and any other value times.
CInputHistory& history(int which) {
    static CInputHistory folders("連続実行パス");
    static CInputHistory comments("連続実行コメント");
    static CInputHistory times("連続実行制限時間");
    static bool loaded = false;
    if (!loaded) {
        folders.Load();
        comments.Load();
        times.Load();
        loaded = true;
    }
    return which == 0 ? folders : which == 1 ? comments : times;
}

// The batch dialog's choices for the rest of the session.
tsume_batch_choices& batch_choices() {
    static tsume_batch_choices choices;
    return choices;
}

}  // namespace

void run_tsume_batch_command() {
    if (stop_if_running()) return;
    BatchSettings s;
    tsume_batch_choices& choices = batch_choices();
    // Trailing separators are cut, so "/a/b/" becomes "/a/b", but a lone "/" is kept as the root.
    s.folder = choices.folder;
    while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
    if (s.folder.empty() && history(0).GetCount() > 0) s.folder = history(0).GetAt(0);
    // Target and output format live in global settings; the other choices come from the session
    // object or the histories.
    s.target = batch_target_type;
    s.solve = choices.solve;
    s.check = choices.check;
    s.output = batch_output_format;
    s.comment = choices.comment;
    s.time_text = history(2).GetCount() > 0 ? history(2).GetAt(0) : "なし";
    s.subfolders = choices.subfolders;
    CTumeBatchDlg dialog(frame_, s);
    if (platform::run_modal(dialog, "詰将棋の連続実行") != QDialog::Accepted) return;
    // The dialog returns the folder as typed, so it is trimmed again before it reaches the history
    // and the batch.
    s = dialog.values();
    while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
    history(0).Add(s.folder);
    history(1).Add(s.comment);
    history(2).Add(s.time_text);
    // Saved before the run starts, so the entries are kept even if the batch is stopped or fails.
    for (int i = 0; i < 3; ++i) history(i).Save();
    choices.folder = s.folder;
    batch_target_type = s.target;
    choices.solve = s.solve;
    choices.check = s.check;
    batch_output_format = s.output;
    choices.comment = s.comment;
    batch_time_limit = batch_minutes_from_text(s.time_text);
    choices.subfolders = s.subfolders;

    int result = 0;
    {
        running_solver running(solve_kind::solving);
        // An idle report from within the batch is shown as solving, because the batch itself still
        // goes on: checking_alternatives followed by idle gives solving. The real return to idle
        // is left to running_solver's destructor.
        batch_ui.set_solve_state = [](solve_kind state) {
            solve_state = state == solve_kind::idle ? solve_kind::solving : state;
            update_frame_title();
        };
        // Writes the title straight to the window; the destructor's update_frame_title replaces it
        // when the run ends.
        batch_ui.show_title = [](const std::string& title) {
            if (frame_) frame_->setWindowTitle(QString::fromStdString(title));
        };
        batch_ui.record_changed = [] {
            if (shell_hooks.record_changed) shell_hooks.record_changed();
            notify_position_changed();
        };
        batch_ui.speak_no_mate = speak_fuzumi;
        batch_ui.speak_time_over = speak_kire;
        result = run_tsume_batch(choices);
        // Drops the callbacks as soon as the batch returns, so they cannot act on the title or
        // windows outside it.
        batch_ui = {};
    }
    // Only a zero result goes on to the count and the report; any other ends the command quietly.
    if (result != 0) return;
    platform::set_status_text("連続実行終了 棋譜数：" + std::to_string(batch_count));
    platform::play_warning_beep();
    if (!open_text_file(batch_report, text_open_order::desktop_first))
        platform::show_error("テキストファイル(" + batch_report + ")の表示に失敗しました。\n" +
                                 text_open_failure_hint(batch_report),
                             tsume_product_name);
}

void install_mate_commands(CMainFrame* frame) {
    frame_ = frame;
    add_title_source([](TitleState& t) { t.solve_state = solve_state; });
    set_command_handler(cmd::solve, [] { solve_mate(false); });
    set_command_handler(cmd::own_mate, [] { solve_mate(true); });
    // The return value is dropped: with nothing running there is nothing else to do.
    set_command_handler(cmd::stop_solving, [] { stop_if_running(); });
    set_command_handler(cmd::yozume, [] { check_yozume(); });
    set_command_handler(cmd::tsume_batch, [] { run_tsume_batch_command(); });
    // Does nothing while reading_aloud is set, not even a stop. Otherwise it stops a running
    // command first, and an empty hint_command is tested because calling it would throw.
    set_command_handler(cmd::hint, [] {
        if (reading_aloud) return;
        if (stop_if_running()) return;
        if (hint_command) hint_command();
    });
}

}  // namespace quendo::app
