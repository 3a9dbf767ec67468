// Moves made by mouse at the board: lifting a piece of the side to move, and the drop that
// becomes a move of the game record (between two people at the board; the game flow takes
// the drop over through shell_hooks.human_move when it is installed).
#pragma once

#include "position/position_stack.h"

namespace quendo {

// The move being entered: from is the lifted location (a square, a hand slot, or in board
// editing a box kind 1..8), to the last target.
extern move_pair game_move;

// The texts by which an illegal move is refused, by check_move's result.
const char* refused_move_text(int reason);

// Lifts the piece of the side under the point: true when a piece was lifted (game_move's
// from is set and app_mode went up by one).
bool pick_up_piece(int side, int x, int y);

// What a drop asks of the person when the move may promote.
struct drop_keys {
    bool shift = false;  // promote without asking
    bool ctrl = false;   // do not promote, without asking
};

// The human drops the lifted piece at a view point. A legal move (or any move the hit test
// allows while the rule check is off) goes into the record and onto ply 0, the other side
// is to move and app_mode goes back to 0; a refused one leaves everything as it was, with
// the reason in the status bar and the warning beep. Returns 1 when a move was made.
int human_move(int x, int y, drop_keys keys);

// Plays a move (engine form) on ply 0 and into the record: 0, or -2 when the record is full.
int play_board_move(int from, int to);

// Until the game flow is plugged in: two people play on from the position shown (app_mode
// 0), and a game between them ends with a result move (kifu_resign, kifu_interrupt) and
// app_mode 4.
void begin_two_player_game();
void end_two_player_game(int result);

}  // namespace quendo
