// Moving through the game record on the game board (ply 0): single steps, continuous runs
// timed by the replay timer or straight through, jumps to the start, the end, branch
// points, move numbers and variations, and the replay mode with its control dialog. A run
// pumps window messages between moves, so that the stop and pause commands and the keys
// reach it through the flags below.
#pragma once

#include <functional>
#include <string>

namespace quendo {

// A continuous run (of the view or of the control dialog) is active.
extern int replay_running;
// Read between the moves of the view's run: 0 none, 1 stop, 2 pause.
extern int replay_stop_request;
// 1 after a paused forward run, 2 after a paused backward run: Space resumes it.
extern int replay_paused;
// The control dialog's run: its stop request and whether it holds the replay timer.
extern int replay_dialog_stop;
extern int replay_dialog_timer;
// Raised by each tick of the replay timer (timer 1); a timed run waits for it to change.
extern int replay_tick_count;

inline constexpr const char* replay_pause_text = "一時停止（スペースキーで連続再現を再開）";

// What the replay needs of the user interface; each may be left empty.
struct ReplayHooks {
    std::function<bool()> shift_held;
    // Greys (false) or restores (true) the main menu's top-level items during a run.
    std::function<void(bool enabled)> enable_menus;
    // The toolbars and menu items follow replay_running.
    std::function<void()> refresh_commands;
    // The control dialog of replay mode: opened, and closed (its position saved).
    std::function<void()> open_dialog;
    std::function<void()> close_dialog;
    // Asks for a move number, starting with the given one: false on cancel.
    std::function<bool(int& move_number)> ask_move_number;
    // Book editing steps through the book to a move number of the record (-1 its end).
    std::function<void(int move_number)> book_go_to;
};
extern ReplayHooks replay_hooks;

// Sound argument of a step: 0 silent, 1 with the piece sound, 2 with sound and the slide.
// A timed run uses 1 below 0.4 s per move and 2 from there.
int replay_sound_argument(bool timed, int interval);

// Plays the next board move of the line (false: none, or a result move follows), or takes
// back the current move (false at move 0), with the sound argument; the move is read aloud
// when the reading setting of the mode is on and a sound was asked for.
bool replay_play_next(int sound);
bool replay_take_back(int sound);

// The view's commands.
void replay_step_forward();
void replay_step_back();
void replay_forward(bool timed, bool until_off_book = false);
void replay_backward(bool timed);
void replay_go_to_last_move();
void replay_go_to_start();
void replay_forward_to_branch();
void replay_back_to_branch();
void replay_forward_into_variation(int k);
void replay_jump_to_move();
// The target of a requested move number: the line's length at most, and the last board
// move when the line ends with a result; -1 for a negative request.
int replay_jump_target(int requested);
void replay_jump_to_move_number(int requested);
// Space released: resumes a paused run, or asks a running one to pause.
void replay_space_released();
void replay_request_pause();
void replay_stop();
void show_replay_speed();
std::string replay_speed_text(int interval);

// Silent positioning on the current line (analysis, bookmarks, command line, record window);
// replay_jump_to also redraws everything.
void replay_goto(int move_number);
void replay_jump_to(int move_number);
void replay_jump_to_variation(int move_number, int k);
// The next move of the record as an engine move (to << 8 | from); to below 11 for a result.
int replay_next_move();

// Speed keys during a run: ↑ shortens the interval (by 10 from 60 up, else by 1, not below
// 1), ↓ lengthens it (by 10 from 50 up, else by 1, only while it is 240 or less).
int replay_faster(int interval);
int replay_slower(int interval);
// A speed key, Backspace or Enter during a run (the view passes them on).
void replay_key_during_run(int key_kind);
// replay_interval changed: a run that holds the timer restarts it, and the speed is shown.
void replay_speed_changed();
enum ReplayKeyKind { replay_key_faster = 1, replay_key_slower = 2, replay_key_end_run = 3 };

// After a timed step to move n: go on, stop (pause), or wait some milliseconds.
struct ReplayPause {
    int action = 0;  // 0 go on, 1 pause, 2 wait
    int wait_ms = 0;
    bool operator==(const ReplayPause&) const = default;
};
ReplayPause replay_pause_rule(bool shift, bool comment_shown, bool branch_follows);
ReplayPause replay_should_pause(int move_number);

// Replay mode (5) with the control dialog.
void replay_start();
// Leaves replay mode: 1 refused (a run is active, with the warning beep), 0 closed.
int replay_close();

// The control dialog's runs: no pause rules, no speed keys; they share replay_running.
void replay_run_forward(bool timed);
void replay_run_backward(bool timed);

}  // namespace quendo
