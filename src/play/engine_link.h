// The doors from a game to the parts that are not at this board: the thinking engine that
// plays the computer's side, and the links to a remote player. Each is a function that the
// part installs when it exists; while a door is empty the game flow says so and never
// starts a game that would need it.
#pragma once

#include <functional>
#include <string>

#include "position/position_stack.h"

namespace quendo {

struct GameLinks {
    // The computer's move for the side to move on ply 0: the move (engine form) or a result
    // move (to byte below 11) in `move`. Empty: there is no engine.
    std::function<void(int side, move_pair& move)> think;
    // Pondering on the opponent's time starts and stops here; empty while none exists.
    std::function<void()> start_pondering;
    // The engine's tables for a game: 0 ready, a negative code when the position cannot be
    // played (its own message has been shown). continued: play on from the shown position.
    std::function<int(bool continued)> start_engine_game;
    std::function<void()> release_engine_game;
    // The remote side's move (serial line or TCP/IP): 0 a checked move, 1 a result, a
    // negative value for a failed link (to = 1). Empty: no link exists.
    std::function<int(move_pair& move)> receive_remote_move;
    // Tells the peer a move or a result; false when the send failed.
    std::function<bool(int from, int to, int kind)> send_to_peer;
    // Opens the link to the remote side as a game starts: false when it failed (its own
    // message has been shown). Closed again at the end of every game.
    std::function<bool()> open_remote_link;
    std::function<void()> close_remote_link;
};
extern GameLinks game_links;

// A message's voice (speak_make, speak_sennichi, ...): spoken when voices are on and message
// voices wanted, else the warning beep sounds instead.
void speak_or_beep(void (*speak)());

// The players the present links and engine can serve: "" when a game between them can be
// played here, else the message that says what is missing.
std::string missing_player_text(int sente_type, int gote_type);

}  // namespace quendo
