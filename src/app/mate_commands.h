// The mate commands of the game menu: solving the shown position for the side to move or
// against its own king, the alternative-mate check of a mate problem's main line, the batch
// run over a folder, and the stop request that each of them answers while it runs. The
// solver runs on a worker thread while this thread keeps the window alive, so the progress
// shows in the status bar and the same command (or the stop button) asks it to stop.
#pragma once

#include <functional>

#include "program/shell_state.h"

namespace quendo::app {

class CMainFrame;

// The hint needs the engine: until it is installed the command says it is not available.
extern std::function<void()> hint_command;

// The attacker is the side to move (own_king false) or its opponent, against the side to
// move's own king.
void solve_mate(bool own_king);
void check_yozume();
void run_tsume_batch_command();

void install_mate_commands(CMainFrame* frame);

}  // namespace quendo::app
