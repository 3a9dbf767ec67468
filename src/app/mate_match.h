// The mate-problem match from the game menu: the problem is the shown position or one the
// user loads, a short search warms the mate hash behind a wait box the user can stop, then
// the user's checks are answered by the board's game flow (play/tsume_match.h).
#pragma once

namespace quendo::app {

class CMainFrame;

// 0 the match began, -1 it did not, -4 the mate hash could not be had (nothing shown).
int start_tsume_match();

void install_mate_match_command(CMainFrame* frame);

}  // namespace quendo::app
