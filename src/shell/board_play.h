// Moves made by mouse at the board: lifting a piece of the side to move, and the drop that
// becomes the human's move of the game (game_move: from the lifted location, a square, a
// hand slot or in board editing a box kind 1..8; to the target).
#pragma once

#include "play/game_flow.h"
#include "position/position_stack.h"

namespace quendo {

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
// allows while the rule check is off and no computer plays) is played as the human's move
// of the game, and the next turn follows; a refused one leaves everything as it was, with
// the reason in the status bar and the warning beep. Returns 1 when a move was made.
int human_move(int x, int y, drop_keys keys);

// Plays a move (engine form) on ply 0 and into the record outside a game (pictures, set-up
// of tests): 0, or -2 when the record is full.
int play_board_move(int from, int to);

}  // namespace quendo
