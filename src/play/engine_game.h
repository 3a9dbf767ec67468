// The engine around a game, a hint or an analysis run: the position checks before the engine
// may play from a position, the reset of its per-game state, its large tables (transposition,
// learning, book hash, mate results) and the opening book of the handicap taken before, and
// released after. A game holds its tables from game_start_new / game_start_continue to the end
// of the game (release_game_tables); a hint or an analysis from engine_start_check to
// release_engine_tables, which keeps the tables a running game against the computer holds.
//
//   if (const int rc = engine_start_check(teai, teban); rc < 0) {
//       show_start_check_error(rc);
//       return;
//   }
//   ... think ...
//   release_engine_tables();
#pragma once

#include "position/position_stack.h"

namespace quendo {

// What the engine is started for.
enum engine_start_kind : int {
    start_kind_engine = 0,    // a hint or a record analysis
    start_kind_new = 1,       // a new or resumed game
    start_kind_continued = 2  // a continued game or a change of players
};

// Results of the start: 0, 1 or 2 play may start (2: the book could not be read and is not
// used); the negative codes refuse.
enum start_check_code : int {
    start_ok = 0,
    start_ok_after_moves = 1,
    start_without_book = 2,
    start_no_two_kings = -1,
    start_book_declined = -2,  // the user would not go on without the book; tables released
    start_gives_check = -3,    // the side to move already attacks the other king
    start_stuck_knight = -4    // an unpromoted knight on its last rank
};

int game_start_check(int handicap, int side, int kind);
// A new or resumed game: the opening strategy's castle template is reset first.
int game_start_new(int handicap, int side);
int game_start_continue(int handicap, int side);
// A hint or an analysis run.
int engine_start_check(int handicap, int side);
// The book of the handicap when either side uses one: 0 loaded or none wanted, 2 unreadable
// (play goes on without it), -2 declined (the game's tables have been released).
int game_load_book();
// End of a game: every table of the game freed, the learning table written back.
void release_game_tables();
// End of a hint or an analysis: the tables it took are freed, unless a game against the
// computer waits for the human and still needs them.
void release_engine_tables();
// The message for a negative start result (nothing for the others).
void show_start_check_error(int code);

// The computer's move in a game: think on ply 0 for the side with the game's settings (a
// result move when it resigns or is stopped).
int computer_think(int side, move_pair& move);

// Installs the engine into the game's doors (the computer's think, the tables around a game).
void install_engine_game();

}  // namespace quendo
