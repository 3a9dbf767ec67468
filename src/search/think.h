// The engine's one entry: `think` asks the opening book, then the built-in opening moves, and
// otherwise prepares the think's tables, runs the think main (levels, time budget, the root
// decisions and the searches) and cleans up after it. It answers a status and a move in the
// caller's buffer, and leaves what the pondering and the displays read afterwards: the reply
// it expects, the score of the chosen move and whether that score is valid.
//
//   move_pair move;
//   const int status = think(teban, randomness, com_main_time, think_limit, move, think_mode_game);
//   status 1..5: play move (to >= 11); 0: resign (move 0/0); -1: stopped (move.to == 1);
//   -3: the side is not to move.
#pragma once

#include <functional>

#include "position/movlist.h"
#include "position/position_stack.h"

namespace quendo {

// What a think answers (think_result holds the move or a result move as listed).
enum think_status_code : int {
    think_not_to_move = -3,   // the side passed is not teban; nothing was done
    think_interrupted = -1,   // a stop request: think_result.to == 1
    think_resigns = 0,        // no playable move, or every move loses: (0, 0)
    think_move = 1,           // book, opening move, forced recapture or search
    think_king_capture = 2,   // the opponent's king stands attacked: (attacker, king)
    think_mate = 3,           // a forced mate found at the root; its first move
    think_brinkmate = 4,      // a brinkmate with no mate in reply for the opponent
    think_single_evasion = 5  // in check with one reply left; think_score not valid
};

// Who asks: a game move waits out the minimum think time (思考遅延); a hint or an analysis
// does not; a ponder search is mode 2 (forced whenever ponder_started is set).
enum think_mode_code : int { think_mode_game = 0, think_mode_hint = 1, think_mode_ponder = 2 };

// The reply the engine expects after its move: (0, 0) unknown, (1, 1) "none" after a book or
// built-in opening move. Pondering starts only when both are squares.
struct predicted_reply_t {
    int from = 0;
    int to = 0;
};
extern predicted_reply_t predicted_reply;
// The score of the chosen move for the mover, and whether it may be shown.
extern int think_score;
extern int think_score_valid;
// The side code of the running think.
extern int think_side;

// The level argument that asks for the side's configured level (com_level).
inline constexpr int think_level_of_side = -1;

// side: 0x80 sente, 0 gote; random_bits: 乱数使用 (bit 0 book, bit 1 search noise);
// main_time_minutes: the computer's main time in minutes (0 or less none); seconds: 思考制限;
// level: 0..7, or think_level_of_side for the side's own level. A hint or an analysis passes
// its level here and leaves the player's setting alone.
int think(int side, int random_bits, int main_time_minutes, int seconds, move_pair& think_result,
          int think_mode, int level = think_level_of_side);

// The think's own search of the side's move at the level, without the opening book and the
// built-in opening moves, with no search randomness and the level's time of a move without a
// clock setting: for a judgment of a position by the search alone (the check of the book's
// moves). Answers as think does and leaves think_score, think_score_valid and the best line.
// Deterministic when the platform clock moves by readings, as the driver's deterministic
// clock does.
int think_search(int side, int level, move_pair& think_result);

// What the last think main did beyond its answer, for the driver and the tests: the moves the
// safety check searched, the ones it found allowing a mate (marked, and the list searched
// again), the final root searches run, and the values the final search left per root move
// (score_inf for a move it did not search), with the list's count.
struct think_stats_t {
    int safety_checks = 0;
    int safety_marks = 0;
    int final_searches = 0;
    move_pair last_marked;
    int final_count = 0;
    int final_values[movlist_capacity] = {};
};
extern think_stats_t think_stats;

// Called by think with the normalised time arguments and the level it was given; owns the
// landing point of a stop.
int think_main(int side, int random_bits, int seconds, move_pair& think_result, int main_minutes,
               int level);

// The move to ponder on when the opponent's move came from elsewhere: the first candidate of
// the node move selection at ply 0 (node hash off, depth 0), (0, 0) for an empty list.
// 0, or -1 after a stop request (out.to = 1).
int think_predict_reply(int side, move_pair& out);

// The score the book's evaluation class of a position stands for, for the side.
int book_eval_value(int side, int evaluation_class);

// Waits ms milliseconds: on the thread that serves the window through the platform's pumped
// wait (the window stays live), on a worker as a plain sleep.
void think_wait_ms(int ms);

// Test and driver hook: replaces the think main's search (everything after the book and the
// opening moves) with a fixed answer; empty in normal use. It gets the level the think main
// would search at (the argument of think, or the side's configured level).
using think_main_hook_fn = std::function<int(int side, int level, move_pair& think_result)>;
extern think_main_hook_fn think_main_hook;

}  // namespace quendo
