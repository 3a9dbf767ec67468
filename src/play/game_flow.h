// The spine of a game: its start, each turn (the computer's, the remote side's, the
// human's), the end of the game and the game commands of the board (resign, interrupt,
// take back and the results named by hand). Each turn ends by starting the next one; the
// human's turn alone returns to the message loop and waits for the mouse.
#pragma once

#include <functional>

#include "position/position_stack.h"

namespace quendo {

// The move being played: the human's lifted square and target, the computer's choice or
// the peer's move; a to byte below 11 makes it a result move (a kifu_result, or 2 and 3
// for the take-back requests).
extern move_pair game_move;

// 1 after a resumed game, 0 after a new or continued one.
extern int resumed_game;
// 1 while the human's turn is being set up: the take-back command waits meanwhile.
extern int human_turn_setup;

// What the game flow asks of the window: the menus that are greyed while the computer
// thinks or a remote move is awaited, the wait cursor, and the save dialog of a named
// record at the end of a game (0 saved, -1 not). Empty in tests and the driver.
struct GameView {
    std::function<void(bool enabled)> menu_bar;
    std::function<void(bool busy)> wait_cursor;
    std::function<int()> save_game_record_dialog;
    // The game has ended: the running clock gives way to the recorded times.
    std::function<void()> game_ended;
    // The think button becomes the stop-receiving button while a remote move is awaited.
    std::function<void(bool receiving)> stop_receiving_button;
};
extern GameView game_view;

// While the computer thinks or a remote move is awaited: busy_state says a search runs and
// the wait cursor shows, with the menus greyed when asked. The end of the scope gives the
// menus back and sets busy_state idle, however the scope is left.
class game_busy_scope {
  public:
    explicit game_busy_scope(bool grey_menus);
    ~game_busy_scope();
    game_busy_scope(const game_busy_scope&) = delete;
    game_busy_scope& operator=(const game_busy_scope&) = delete;

  private:
    bool grey_menus_;
};

// Starts play once the players, the handicap and the position are set.
void start_game();
// The turns: 0 the game goes on, 1 it has ended.
int computer_move(int menus_flag);
// The end of the computer's turn once its move (or result move) is known: played, told to the
// peer, its own fourth repetition tested. 0 the game goes on, 1 it has ended.
int play_computer_answer(move_pair move);
int remote_move();
void computer_vs_computer();
// The computer against a remote player: the two turns in turn until the game ends.
void computer_vs_remote();
void begin_human_turn();
// The human's move in game_move (checked by the input code): played, and the next turn.
void play_human_move();
// The turn of whoever is to move next after a move.
void next_turn();
void end_game();

void send_result_to_peer(move_pair move);
void warn_record_full();
// The record is one move short of its maximum length.
bool record_nearly_full();

// The game commands: a result move played by hand (resign, interrupt, impasse, repetition,
// win by foul, mate, no mate, loss on time) ends the game; take_back asks for 待った.
void game_result_command(int code);
void game_take_back_command();

// Both sides human, or the other side; the side index of player_type for a side code.
inline int player_index(int side) {
    return side == sente ? 0 : 1;
}

}  // namespace quendo
