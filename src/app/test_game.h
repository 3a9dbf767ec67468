// The program's test mode can play a game against a remote player by itself: it starts a
// new game with the players of the settings file and plays the local person's moves from a
// list ("7776", "3334" ... or "resign") each time that person is to move, then closes the
// window when the game is over. Tests run two copies of the program against each other
// this way; nothing here is used outside the test mode.
#pragma once

#include <string>

class QWidget;

namespace quendo::app {

// peer: "address:port" (the connecting side's address, and the port of both sides);
// moves: the person's moves separated by commas. False when the texts do not parse.
bool start_test_game(QWidget* frame, const std::string& peer, const std::string& moves);

}  // namespace quendo::app
