#include "app/replay_commands.h"

#include <QGuiApplication>
#include <QMenuBar>

#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "app/record_window.h"
#include "app/replay_dialog.h"
#include "book/book_editor.h"
#include "book/book_load.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/replay.h"
#include "play/sound.h"
#include "position/types.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "shell/board_mouse.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

CMainFrame* g_frame = nullptr;
constexpr int vk_backspace = 0x08;

bool shift_now() {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

bool book_editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

// １手戻す (Ctrl+B, and the book-editing menu): book editing walks back to the book node of
// the previous move; a game between people takes the move back as a game move (the book
// reference follows the board through its position listener).
void BackOne() {
    if (busy_state != busy_kind::idle) return;
    if (book_editing()) {
        if (book_edit_move(move_word(2, take_back_one), sound_slide) == 0) refresh_record_window();
        return;
    }
    apply_move(apply_game, {2, take_back_one}, sound_slide);
}

// 定跡参照し、外れるまで進める: reference mode is started when it is off, then the record runs
// forward while its moves are in the book.
void ReferenceAndRun() {
    if (!book_reference_mode) {
        if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
        if (const CommandHandler start = command_handler(cmd::book_reference)) start();
        if (!book_reference_mode) return;
    }
    replay_forward(true, true);
}

// Plays the continuation (engine form) of the current node that a floating window chose.
void play_continuation(int from, int to) {
    if (!kifu_current || replay_running) return;
    int k = 0;
    for (const kifu_node* c = kifu_current->child; c; c = c->sibling, ++k) {
        if (c->is_result() || c->to != to) continue;
        const int origin = c->is_drop() ? kifu_from_square(c->from) : c->from;
        if (origin == from) return replay_forward_into_variation(k);
    }
}

}  // namespace

bool replay_key_down(int key, bool shift, bool ctrl) {
    if (app_mode != shell_mode::normal && app_mode != shell_mode::replay) return false;
    if (replay_running) {
        if (key == vk_up) replay_key_during_run(replay_key_faster);
        if (key == vk_down) replay_key_during_run(replay_key_slower);
        // Escape stops a run too, as it stops any running operation of a desktop program.
        if (key == vk_backspace || key == vk_return || key == vk_escape)
            replay_key_during_run(replay_key_end_run);
        return true;
    }
    if (replay_paused && key != vk_space) platform::set_status_text("");
    // With the control dialog open, D past the last board move is dropped: the dialog would
    // otherwise answer a step that cannot be made.
    if (app_mode == shell_mode::replay && key == 'D' && !shift && !ctrl &&
        target_of(move_to(replay_next_move())) <= 10)
        return true;
    // In replay mode the letters drive the control dialog.
    if (app_mode == shell_mode::replay && !ctrl && replay_dialog() && replay_dialog()->OnKey(key))
        return true;
    const bool right = key == vk_right || (key == 'D' && (!ctrl || shift));
    const bool left = key == vk_left || (key == 'S' && (!ctrl || shift));
    if (right) {
        if (ctrl && shift)
            replay_forward_to_branch();
        else if (ctrl)
            replay_go_to_last_move();
        else if (shift)
            replay_forward(true);
        else
            replay_step_forward();
        return true;
    }
    if (left) {
        if (ctrl && shift)
            replay_back_to_branch();
        else if (ctrl)
            replay_go_to_start();
        else if (shift)
            replay_backward(true);
        else
            replay_step_back();
        return true;
    }
    if (ctrl) return false;  // Ctrl with a letter belongs to the accelerators
    switch (key) {
        case 'F':
            shift ? replay_go_to_last_move() : replay_forward(true);
            return true;
        case 'A':
            shift ? replay_go_to_start() : replay_backward(true);
            return true;
        case vk_end:
            replay_go_to_last_move();
            return true;
        case vk_home:
            replay_go_to_start();
            return true;
        default:
            break;
    }
    if (key >= '1' && key <= '9') {
        replay_forward_into_variation(key - '1');
        return true;
    }
    if (key >= vk_numpad0 + 1 && key <= vk_numpad0 + 9) {
        replay_forward_into_variation(key - vk_numpad0 - 1);
        return true;
    }
    return false;
}

void replay_key_up(int key) {
    if (key == vk_space && (app_mode == shell_mode::normal || app_mode == shell_mode::replay))
        replay_space_released();
}

void install_replay_commands(CMainFrame* frame) {
    g_frame = frame;
    load_komaoto();
    shell_hooks.replay_running = [] { return replay_running != 0; };
    shell_hooks.start_replay = [] { replay_start(); };
    shell_hooks.go_to_move = [](int n) { replay_jump_to(n); };
    shell_hooks.play_piece_sound = [] { play_piece_sound(); };
    // In a game the game flow plays the chosen move, when it installed itself first.
    shell_hooks.play_record_move = [game = shell_hooks.play_record_move](int from, int to) {
        if (game && app_mode != shell_mode::normal && app_mode != shell_mode::replay)
            game(from, to);
        else
            play_continuation(from, to);
    };
    shell_hooks.close_replay = [] { return replay_close(); };
    shell_hooks.replay_key_down = replay_key_down;
    shell_hooks.replay_key_up = replay_key_up;

    replay_hooks.shift_held = shift_now;
    replay_hooks.refresh_commands = [] {
        if (g_frame) g_frame->UpdateCommandUi();
    };
    replay_hooks.enable_menus = [](bool on) {
        if (!g_frame) return;
        // The first five menus (file, edit, game, board editing, book) wait for the run.
        const QList<QAction*> menus = g_frame->menuBar()->actions();
        for (int i = 0; i < 5 && i < menus.size(); ++i) menus[i]->setEnabled(on);
    };
    replay_hooks.open_dialog = [] { open_replay_dialog(g_frame); };
    replay_hooks.close_dialog = [] { close_replay_dialog(); };
    replay_hooks.ask_move_number = [](int& n) {
        CGoToMoveDlg dlg(g_frame);
        dlg.move_number = static_cast<unsigned>(std::max(0, n));
        if (dlg.run() != QDialog::Accepted) return false;
        n = static_cast<int>(dlg.move_number);
        return true;
    };

    set_command_handler(cmd::old_replay, [] { replay_start(); });
    set_command_handler(cmd::replay_forward, [] { replay_step_forward(); });
    set_command_handler(cmd::replay_back, [] { replay_step_back(); });
    set_command_handler(cmd::replay_forward_run, [] { replay_forward(!shift_now()); });
    set_command_handler(cmd::replay_back_run, [] { replay_backward(!shift_now()); });
    set_command_handler(cmd::replay_stop, [] { replay_stop(); });
    set_command_handler(cmd::replay_end, [] { replay_go_to_last_move(); });
    set_command_handler(cmd::replay_start, [] { replay_go_to_start(); });
    set_command_handler(cmd::forward_to_branch, [] { replay_forward_to_branch(); });
    set_command_handler(cmd::back_to_branch, [] { replay_back_to_branch(); });
    set_command_handler(cmd::go_to_move, [] { replay_jump_to_move(); });
    set_command_handler(cmd::forward_in_book, [] { replay_forward(true, true); });
    set_command_handler(cmd::book_reference_run, [] { ReferenceAndRun(); });
    set_command_handler(cmd::back_one, [] { BackOne(); });
}

}  // namespace quendo::app
