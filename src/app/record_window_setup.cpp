#include "app/record_window_setup.h"

#include <QWidget>

#include "app/appearance_dialog.h"
#include "app/bookmark_dialogs.h"
#include "app/branch_window.h"
#include "app/commands.h"
#include "app/comment_box.h"
#include "app/comment_dialogs.h"
#include "app/comment_window.h"
#include "app/record_window.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "program/shell_hooks.h"
#include "program/window_title.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "shell/board_edit_ops.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

// Board editing has no record to list: the record window is hidden while it lasts (its
// shown setting kept, so an exit during editing remembers it) and comes back after.
bool hidden_for_editing = false;

void follow_board_editing() {
    if (!record_window || hidden_for_editing == (board_edit_on != 0)) return;
    hidden_for_editing = board_edit_on != 0;
    if (hidden_for_editing) {
        record_window->hide();
    } else if (record_window_shown) {
        record_window->ResetScroll();
        show_record_window(true);
    }
}

void follow_position() {
    follow_board_editing();
    refresh_record_window();
    refresh_branch_window();
    refresh_comments();
}

void set_comment_display(int value) {
    comment_display = static_cast<std::uint8_t>(value);
    refresh_comments();
}

void set_branch_display(int value) {
    branch_display = value;
    if (value == 0) show_branch_window(false);
    refresh_branch_window();
}

// After a command changed the record: it counts as modified, the title shows it and the
// windows that list it are drawn anew.
void record_changed_by_command() {
    if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(true);
    update_frame_title();
    notify_position_changed();
}

void install_window_commands() {
    set_command_handler(cmd::record_window, [] { show_record_window(!record_window_shown); });
    set_command_handler(cmd::record_times, [] {
        record_window_format = 0;
        invalidate_record_window();
    });
    set_command_handler(cmd::record_branches, [] {
        record_window_format = 1;
        invalidate_record_window();
    });
    set_command_handler(cmd::branch_never, [] { set_branch_display(0); });
    set_command_handler(cmd::branch_always, [] { set_branch_display(1); });
    set_command_handler(cmd::branch_when, [] { set_branch_display(2); });
    set_command_handler(cmd::comment_none, [] { set_comment_display(0); });
    set_command_handler(cmd::comment_main, [] { set_comment_display(1); });
    set_command_handler(cmd::comment_window, [] { set_comment_display(2); });
    set_command_handler(cmd::comment_when, [] { set_comment_display(3); });
    set_command_handler(cmd::edit_comment, [] { edit_move_comment(comment_move_number()); });
    set_command_handler(cmd::delete_comments, [] { delete_comments_dialog(); });
    set_command_handler(cmd::edit_time, [] { edit_move_time(cur_move_no); });
    set_command_handler(cmd::clear_times, [] {
        if (platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                   "すべての指し手の消費時間を０にしますか？",
                                   "消費時間の一括クリア") != platform::Answer::yes)
            return;
        kifu_clear_times();
        record_changed_by_command();
    });
    set_command_handler(cmd::truncate_record, [] {
        // At the end of the line there is nothing to delete: say so, and leave the record
        // unmodified rather than asking later to save a change that was never made.
        if (!kifu_current || !kifu_current->child) {
            platform::play_warning_beep();
            platform::set_status_text("現局面以降の指し手はありません。");
            return;
        }
        kifu_truncate_after(cur_move_no);
        kifu_set_modified(1);
        record_changed_by_command();
    });
}

}  // namespace

void create_floating_windows(QWidget* frame) {
    hidden_for_editing = false;
    create_record_window(frame);
    create_branch_window(frame);
    create_comment_window(frame);
    shell_hooks.position_listeners.push_back(follow_position);
    // A new or loaded record starts its list at the top.
    auto previous_record_hook = shell_hooks.record_changed;
    shell_hooks.record_changed = [previous_record_hook] {
        if (previous_record_hook) previous_record_hook();
        if (record_window) record_window->ResetScroll();
        follow_position();
    };
    auto previous_move_hook = shell_hooks.frame_moved;
    shell_hooks.frame_moved = [previous_move_hook](int dx, int dy) {
        if (previous_move_hook) previous_move_hook(dx, dy);
        for (QWidget* w :
             {static_cast<QWidget*>(record_window), static_cast<QWidget*>(branch_window),
              static_cast<QWidget*>(comment_window)})
            if (w) w->move(w->pos() + QPoint(dx, dy));
    };
    install_window_commands();
    install_appearance_commands();
    install_bookmark_commands();
}

void raise_floating_windows() {
    for (QWidget* w : {static_cast<QWidget*>(record_window), static_cast<QWidget*>(branch_window),
                       static_cast<QWidget*>(comment_window)})
        if (w && w->isVisible()) w->raise();
}

}  // namespace quendo::app
