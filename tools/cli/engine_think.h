// What the think, bench and match drivers share: a game position set up in the record (moves
// go through the record as a game's do), the engine's tables and settings for a think outside
// a game, one think with its answer, and the CSA texts of its move and best line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "position/position_stack.h"
#include "search/pv_table.h"

namespace quendo::cli {

// Sets up the game position from --teai, --file and --moves: a fresh record on the handicap's
// start (or the file's record at the end of its main line), then each move of --moves added
// to the record and played on ply 0. False with a message.
bool set_up_game_position(const Args& args, std::string& error);

// A new game on the handicap's start: the record emptied, ply 0 the start position.
void start_driver_game(int handicap);

// Adds a board move or a result move (to <= 10) to the record and plays it on ply 0, through
// the function every game move goes through (no clock, no sound, no drawing); a board move
// keeps `seconds` as its time.
void play_game_move(const move_pair& move, int seconds = 0);

// The clock a driver think reads. Deterministic: the backend's clock starts at 0 for each
// think and moves one millisecond per reading, so every budget counts readings and a run
// repeats exactly. Otherwise the real time.
void use_driver_clock(bool deterministic);

// Settings for thinks outside a game: no minimum think time, no waits; both levels when
// `level` is 0..7. Allocates the engine's tables (kept when there) and resets the engine for
// a new game with cleared tables.
void prepare_driver_engine(int level);
// Frees what prepare_driver_engine allocated.
void release_driver_engine();

struct driver_think_args {
    int seconds = 0;       // 思考制限 (or the byo-yomi with a main time)
    int main_minutes = 0;  // the computer's main time; 0 none
    int random_mode = 0;   // 乱数使用 bits: 0 deterministic
    int mode = 1;          // think mode: 1 never waits out the minimum think time
    bool clear_tables = false;
};

struct driver_think_result {
    int status = 0;
    move_pair move;
    int piece = 0;  // the piece on move.from at ply 0 before the think answered
    int score = 0;
    int score_valid = 0;
    std::vector<pv_move> line;  // row 0 of the best-line table
    std::uint32_t nodes = 0;
    std::int64_t ms = 0;
};

// One think for the side on ply 0, the stop flag cleared first.
driver_think_result driver_think(int side, const driver_think_args& args);

// "+7776FU", "-0055KA" for a move of the piece; "pass" for a pass.
std::string csa_text(int from, int to, int piece);
// The think's move as CSA text: the move, "%TORYO" for a resignation (0/0), "%CHUDAN" for a
// stop (to 1), "none" when the think did not answer a move.
std::string think_move_text(const driver_think_result& r);
// The best line as CSA texts separated by spaces (at most 64 moves).
std::string line_text(const std::vector<pv_move>& line);

// Reads a whole number within [low, high] from the option's value; the fallback when the
// option is absent. False with a message naming the option otherwise.
bool int_option(const Args& args, const std::string& name, int low, int high, int& value,
                std::string& error);

}  // namespace quendo::cli
