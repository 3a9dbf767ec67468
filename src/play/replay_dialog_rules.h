// The replay control dialog's rules without its widgets: the speed bar, where the window
// opens, and what each button does with and without Shift.
#pragma once

namespace quendo {

// Speed bar positions 0..100: the right end is the fastest (0.1 s per move).
int replay_bar_position(int interval);
int replay_interval_of_bar(int position);

// Scroll codes of the speed bar.
enum class ReplayScroll { line_left, line_right, page_left, page_right, thumb, other };
// The bar's new position (kept within 0..100); the thumb position counts only for thumb.
int replay_bar_scrolled(int position, ReplayScroll code, int thumb);

// Where the dialog opens: the remembered place, 40 pixels further per instance above 1; a
// coordinate at or beyond the desktop's right or bottom edge becomes 10.
struct ReplayDialogPlace {
    int x = 10;
    int y = 40;
    bool operator==(const ReplayDialogPlace&) const = default;
};
ReplayDialogPlace replay_dialog_place(int x, int y, int instance, int desktop_width,
                                      int desktop_height);

// The dialog's buttons and what a press does.
enum class ReplayButton { back_run, back, stop, next, next_run };
enum class ReplayAction {
    none,
    step_forward,  // one move with sound and slide
    step_back,
    run_forward,  // timed run
    run_backward,
    untimed_forward,  // straight through with the run's rules
    untimed_backward,
    to_end,    // every following move silently, a final result too
    to_start,  // the start position at once
    stop,
};
ReplayAction replay_button_action(ReplayButton button, bool shift, bool busy);
// Carries out an action (the dialog's buttons and the keys D, F, Z, S, A).
void replay_dialog_do(ReplayAction action);
// The dialog's key letters: D NEXT, F NEXTR, Z STOP, S BACK, A BACKR; false for others.
bool replay_button_of_key(int key, ReplayButton& button);

}  // namespace quendo
