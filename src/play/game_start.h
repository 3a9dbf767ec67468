// The ways a game begins: a new game from a handicap's start position, a game continued
// from the position shown, a game resumed at the end of a record; and the change of
// players during a game. The dialogs that choose players and settings are the window's;
// these run once they were accepted.
#pragma once

namespace quendo {

// A fresh record from the start position of the handicap (players and settings stored).
void start_new_game(int handicap);
// Play on from the position shown; what followed it in the record becomes a variation or
// is replaced, as the branching setting says.
void continue_game();
// Play on at the end of the current record (after a result move it is taken away).
void resume_game();
// Puts the game position where play resumes.
void seek_resume_point();
// The players changed during the human's turn: the computer takes the move when it is now
// its side to move.
void players_changed();

}  // namespace quendo
