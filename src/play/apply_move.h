// Playing a move, or a result move, on the game position (ply 0) and keeping the game
// record in step with it; and taking back one ply. Every move of a game goes through
// apply_move, which also catches a move made too late and a fourth repetition.
#pragma once

#include "position/position_stack.h"

namespace quendo {

// How much of a move's handling is wanted.
enum apply_move_mode : int {
    apply_game = 0,         // a game move: recorded with its time, drawn, sounded, tested
    apply_replay = 1,       // a replay step: follows the record
    apply_silent = 4,       // silent positioning: follows the record, nothing drawn or tested
    apply_provisional = 5,  // a pondered provisional move: recorded with no time
};
// Sound argument: 0 silent, 1 the piece sound, 2 the sound after the piece's slide.
inline constexpr int sound_none = 0, sound_piece = 1, sound_slide = 2;

// The to bytes of take-back requests inside a move (never stored in the record).
inline constexpr int take_back_two = 2;
inline constexpr int take_back_one = 3;
// The request to play the record's next move as a game move (its from byte is 2).
inline constexpr move_pair next_record_move{2, 8};

// 1 the move or take-back was done, or nothing could be done (a full record, nothing to
// take back); 0 a result move was applied (the game is over); 3 a repetition ended it.
int apply_move(int mode, move_pair move, int sound);
// A fourth occurrence of the position ends the game: 千日手 goes into the record, the
// clock stops and the user is told. Returns 3, the repetition result of apply_move.
int end_by_repetition();
// Takes back the record's current move on the game board (nothing at move 0).
void take_back_move(int mode, int sound);

// Set while the computer thinks and the take-back command was given: the computer then
// takes back the human's last move instead of playing its own.
extern int undo_request;
// Set while a game move is read aloud: the board's mouse and the hint wait for the end.
extern int reading_aloud;

}  // namespace quendo
