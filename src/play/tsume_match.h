// The mate-problem match: the user plays the attacker and must check with every move; the
// computer defends with the reply that holds out longest, found by the short mate search's
// defender node on the match's own mate hash. The match runs in app_mode 11 (the user to
// move) and 12 (the user holds a piece) and owns the mate hash from its start to its end.
#pragma once

#include "position/position_stack.h"

namespace quendo {

// The pause before the computer's defence, so that the user sees the check stand first.
extern int tsume_match_reply_delay_ms;

// The game position is a problem: the defender's king (the side not to move) stands on the
// board and the side to move has a check.
bool tsume_match_is_problem();
// The move (from, to with the promote bit) is one of the side to move's checks.
bool tsume_match_accepts(int from, int to);

// The opening of a match on the game position: the mate hash, the flags and app_mode 11.
// 0, or -4 when the mate hash could not be had (nothing has changed then).
int tsume_match_prepare();
// The opening search over odd depths up to 7 within one minute; its result (-1 stopped,
// tsume_no_thread when the search could not be started).
int tsume_match_opening_search();
// A match that did not begin: the mate hash freed, normal play and app_mode 4 again.
void tsume_match_cancel();
// The match begins: start stamp, solver sides, the attacker made human, the user's turn.
void tsume_match_begin();

// The user's turn, or the end of the game when the record has no room for a check and its
// answer.
void tsume_match_user_turn();
// The user's check has been applied (rc: apply_move's result): the defence or the end.
void tsume_match_check_played(int rc);
// The computer's answer to the check standing on the board: 詰み when the defender is mated,
// else the defence that avoids mate for the most plies, then the user's turn again. When no
// search can be started, the user is told and the match ends as interrupted.
void tsume_match_reply();
// The defence the computer would play now (the defender to move): false when mated. Throws
// tsume_thread_failure when the search could not be started.
bool tsume_match_defence(move_pair& defence);
// A result command (resign, interrupt) given during the match: recorded, then the end.
void tsume_match_result(int code);
// Ends the match: the mate hash freed, the end stamp, app_mode 4, normal play.
void tsume_match_end();

}  // namespace quendo
