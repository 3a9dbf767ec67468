// The hint: the engine's best move for the side to move in the position shown, in a game or
// outside one. It searches at the hint level (ヒントレベル) in place of the side's computer
// level, plays nothing, and shows the move with its thinking time in the status bar, reads
// it aloud when voices are on, and shows the expected line. It shares a running game's
// tables and leaves none allocated when it ran outside a game. While anything else runs (the
// computer's think, a wait for a peer, a solve) the command only asks that to stop: a hint
// never runs inside another search.
#pragma once

#include <functional>

namespace quendo {

// 1 while the hint's search runs: take-back and the right button refuse meanwhile.
extern int hint_running;

// What the hint asks of the window; empty in tests and the driver.
struct HintView {
    // Shift held as the command was given.
    std::function<bool()> shift_held;
    // The hint-level dialog: the chosen level (0..7), or -1 when cancelled.
    std::function<int(int level)> ask_level;
    // The think button becomes the stop button while the hint thinks, and back.
    std::function<void(bool thinking)> stop_thinking_button;
};
extern HintView hint_view;

// The hint command: the think's status (think_status_code), or one of these when no think
// ran.
enum hint_outcome : int {
    hint_stopped_other = 100,  // something else was running: it was asked to stop
    hint_not_run = 101,        // replay running, or the level dialog was cancelled
    hint_refused = 102         // the position was refused (its message has been shown)
};
int run_hint();

}  // namespace quendo
