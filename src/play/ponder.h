// Pondering: the computer thinks on its opponent's time. When the opponent's turn begins,
// the reply the engine expects (predicted_reply) is played provisionally on the game board
// and a worker thread runs an ordinary think for the computer from there. The opponent's real
// move then resolves it: on a hit the worker's answer is played (at once, or when the worker
// ends); on a miss the worker is stopped, the provisional move is taken back and the real
// move is played as usual.
//
// Threads. The worker owns the position stack above ply 0 and the engine's tables while it
// runs; ply 0 holds the provisional move and the UI thread leaves the stack alone: the
// human's input is checked on root_snapshot. The UI thread plays or takes back moves on ply 0
// only after the worker has ended and been joined. The worker reads only ponder_abort for
// stops; the UI clears it before it starts the worker and after it has stopped it.
//
//   begin_human_turn  -> start_human_pondering()
//   play_human_move   -> if (resolve_human_pondering() == 1) return;  // the turn is over
//   commands          -> stop_pondering()  (shell_hooks.stop_pondering)
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position_stack.h"

namespace quendo {

// 0 while the ponder search runs, 1 when it has ended (or none was started).
extern std::atomic<int> ponder_done;
// The pondering was started at the human's turn: the human's input is checked and drawn on
// root_snapshot meanwhile.
extern int human_ponder;
// The worker's answer: the computer's reply to the predicted move (a result move after a
// stop or a resignation).
extern move_pair ponder_move;

// The predicted move as it was played provisionally.
struct ponder_context_t {
    move_pair played;  // game-board form: a drop's from is a hand slot
    move_pair record;  // record form: a drop's from is the record drop code
    int piece = 0;     // the moving piece
    int captured = 0;  // the piece on the target, 0 for none
    int side = 0;      // the side that was to move (the opponent of the computer)
    // The record already went on with the predicted move (a game continued inside a record):
    // taking the provisional move back leaves that continuation in the record.
    bool in_record = false;
    int recorded_seconds = 0;  // the time the record gave that move
};
extern ponder_context_t ponder_context;

// After a near miss (the real move differed from the prediction only in its promotion): the
// worker's reply, the move that was predicted and the score, for the next search, which is
// handed the reply through ponder_handover.
struct ponder_hint_t {
    int flag = 0;
    move_pair move;
    move_pair predicted;
    int score = 0;
};
extern ponder_hint_t ponder_hint;

// The record drop code of a hand piece: 0x80 + kind, + 0x10 for sente's piece.
int record_drop_code(int piece);
// from when it is a board square; a hand slot becomes the record drop code of the piece the
// board holds there.
int record_from(const std::uint8_t* board, int from);
// A record drop code (0x80 or more) becomes the first hand slot of ply 0 (111 up to its hand
// end) holding that piece, or 0 when none does; a square stays as it is.
int hand_slot_of_record_from(int from);

// The game position the user sees and moves on. While a provisional move stands on ply 0
// (pondering), it is the position before that move: root_snapshot's board and hand, its side
// to move, and the move number one less; the record's current node is then the provisional
// move and its parent is the node shown. Otherwise ply 0, teban and cur_move_no.
const std::uint8_t* shown_board();
int shown_hand_end();
int shown_side_to_move();
int shown_move_no();

// The human's input is checked and drawn on root_snapshot: human_ponder is set and the human
// is to move or holds a piece.
bool human_ponder_active();

// At the human's turn, after the root snapshot: plays the predicted reply provisionally and
// starts the worker when pondering applies. A worker that cannot be started is reported and
// the game goes on without pondering.
void start_human_pondering();
// At the human's move (game_move, checked on the snapshot): 0 the move is to be played as
// usual (no pondering, or a miss: the provisional move is gone); 1 the pondering dealt with
// the turn (a hit played the computer's answer, or a command changed the game meanwhile).
// On a miss a record-form drop is turned back into a game-board hand slot in game_move.
int resolve_human_pondering();
// The remote side's turn: starts pondering on the reply the engine predicts. Returns true
// when a provisional move stands and the worker runs.
bool start_remote_pondering();
// The remote side's received move (receive result and move as remote_move has them) against
// the prediction: 0 play the move as usual (the provisional move is gone), 1 a hit: the
// computer's answer has been played, rc_out is finish_pondered_move's answer.
int resolve_remote_pondering(int received, move_pair move, int& rc_out);

// Stops the worker and waits until it has ended; the provisional move of the human's turn is
// taken back. Every command that changes the game while the human is to move calls it.
void stop_pondering();
// Asks the worker to stop and waits (serving the window) until it has really ended.
void abort_ponder_search();
// Plays the computer's pondered answer: 0 the game goes on, 1 it has ended.
int finish_pondered_move(move_pair move);
// The computer's turn begins: no pondering state is left over from the opponent's turn.
void ponder_turn_begins();

// Installs start_pondering, stop_pondering and the book's pondering query.
void install_pondering();

}  // namespace quendo
