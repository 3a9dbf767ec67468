/*
 * Turns the control dialog's speed bar, buttons and key letters into replay intervals and actions.
 * A key letter gives a button, replay_button_action picks the action from Shift and the busy
 * state, and replay_dialog_do carries it out through the replay module's steps and runs or
 * directly on the record. The bar and placement functions are plain arithmetic; replay_dialog_do
 * is what reads replay_running, raises replay_dialog_stop and moves the position.
 */
#include "play/replay_dialog_rules.h"

#include <algorithm>

#include "play/replay.h"
#include "position/position_stack.h"
#include "program/shell_hooks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"

namespace quendo {

int replay_bar_position(int interval) {
    // The scale is mirrored: interval 30 stands at 70. Intervals above 100 all stand at 0, so 240
    // read back through replay_interval_of_bar comes out as 100.
    return std::clamp(100 - interval, 0, 100);
}

int replay_interval_of_bar(int position) {
    position = std::clamp(position, 0, 100);
    // The right end would give interval 0, so it gives 1, the same as position 99.
    return position == 100 ? 1 : 100 - position;
}

int replay_bar_scrolled(int position, ReplayScroll code, int thumb) {
    switch (code) {
        case ReplayScroll::line_left:
            position -= 1;
            break;
        case ReplayScroll::line_right:
            position += 1;
            break;
        case ReplayScroll::page_left:
            position -= 10;
            break;
        case ReplayScroll::page_right:
            position += 10;
            break;
        case ReplayScroll::thumb:
            position = thumb;
            break;
        case ReplayScroll::other:
            break;
    }
    return std::clamp(position, 0, 100);
}

ReplayDialogPlace replay_dialog_place(int x, int y, int instance, int width, int height) {
    // Instance 3 opens 80 pixels further on. The edge tests below treat each coordinate
    // separately, so x can go back to 10 while y keeps its shift.
    const int shift = instance > 1 ? 40 * (instance - 1) : 0;
    x += shift;
    y += shift;
    if (x >= width) x = 10;
    if (y >= height) y = 10;
    return {x, y};
}

ReplayAction replay_button_action(ReplayButton button, bool shift, bool busy) {
    // Tested before busy, because stop is the button that has to work while a run is active.
    if (button == ReplayButton::stop) return ReplayAction::stop;
    if (busy) return ReplayAction::none;
    switch (button) {
        case ReplayButton::next:
            return shift ? ReplayAction::untimed_forward : ReplayAction::step_forward;
        case ReplayButton::next_run:
            return shift ? ReplayAction::to_end : ReplayAction::run_forward;
        case ReplayButton::back:
            return shift ? ReplayAction::untimed_backward : ReplayAction::step_back;
        case ReplayButton::back_run:
            return shift ? ReplayAction::to_start : ReplayAction::run_backward;
        default:
            return ReplayAction::none;
    }
}

void replay_dialog_do(ReplayAction action) {
    switch (action) {
        case ReplayAction::none:
            break;
        case ReplayAction::step_forward:
            // A run pumps messages between its moves, so a press can arrive in the middle of one;
            // a step then would move the record under the run.
            if (!replay_running) replay_play_next(2);
            break;
        case ReplayAction::step_back:
            if (!replay_running) replay_take_back(2);
            break;
        case ReplayAction::run_forward:
            replay_run_forward(true);
            break;
        case ReplayAction::run_backward:
            replay_run_backward(true);
            break;
        case ReplayAction::untimed_forward:
            replay_run_forward(false);
            break;
        case ReplayAction::untimed_backward:
            replay_run_backward(false);
            break;
        case ReplayAction::to_end: {
            if (replay_running) break;
            // Every following move, a final result move included.
            bool moved = false;
            while (kifu_current && kifu_current->child && kifu_susumeru() == 0) moved = true;
            // One notification after the loop redraws once, however many moves were made, and not
            // at all when the record was already at its end.
            if (moved) notify_position_changed();
            break;
        }
        case ReplayAction::to_start:
            if (replay_running || cur_move_no == 0) break;
            kifu_go_to_start();
            notify_position_changed();
            break;
        case ReplayAction::stop:
            replay_dialog_stop = 1;
            break;
    }
}

// Expects capital letters; button stays untouched when the result is false.
bool replay_button_of_key(int key, ReplayButton& button) {
    switch (key) {
        case 'D':
            button = ReplayButton::next;
            return true;
        case 'F':
            button = ReplayButton::next_run;
            return true;
        case 'Z':
            button = ReplayButton::stop;
            return true;
        case 'S':
            button = ReplayButton::back;
            return true;
        case 'A':
            button = ReplayButton::back_run;
            return true;
        default:
            return false;
    }
}

}  // namespace quendo
