#include "shell/document.h"

#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "shell/command_rules.h"
#include "shell/startup_rules.h"

namespace quendo {

CTanzaDoc* main_document = nullptr;

namespace {
const char* const kCloseCaption = "終了確認";

bool ask(const char* question) {
    return platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                  question, kCloseCaption) == platform::Answer::yes;
}

// The save question of the file commands: "yes" saves through Save as, and a save that did
// not happen answers cancel, so the program stays open rather than lose the record.
platform::Answer ask_save_before_close() {
    if (shell_hooks.ask_save_record) return shell_hooks.ask_save_record();
    return quendo::ask_save_record();
}
}  // namespace

int CTanzaDoc::SaveModified() {
    switch (close_step(app_mode, busy_state, replay_is_running())) {
        case CloseStep::refuse:
            platform::play_warning_beep();
            return 0;
        case CloseStep::ask_interrupt_game:
            if (!ask("対局を中断しますか？")) return 0;
            if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
            if (shell_hooks.interrupt_game) {
                shell_hooks.interrupt_game();
            } else {
                app_mode = shell_mode::normal;
                update_frame_title();
            }
            // The game's end offered its own save; no second question.
            if (!kifu_pool.empty()) kifu_clear_modified();
            modified_ = false;
            break;
        case CloseStep::put_back_and_ask:
            if (shell_hooks.put_back_piece) {
                shell_hooks.put_back_piece();
            } else {
                drag_state = 0;
                app_mode = shell_mode::editing;
            }
            [[fallthrough]];
        case CloseStep::ask_quit_editing:
            if (!ask("プログラムを終了しますか？")) return 0;
            break;
        case CloseStep::go_on:
            break;
    }
    if (!kifu_pool.empty() && kifu_modified()) {
        if (ask_save_before_close() == platform::Answer::cancel) return 0;
    }
    return 1;
}

}  // namespace quendo
