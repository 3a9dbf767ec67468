// The check every book move the engine may play passes before a standard book is written: the
// move must not give material away at once, and must not leave a free capture untaken. It is
// a capture and exchange test, not a search: after the move, both sides' captures and
// promotions are played out (each side may stop when it likes, a side in check must answer
// it), and the material the move keeps so is compared with what the side's best move keeps.
// A move that every alternative would also lose with is not blamed: the fault lies earlier;
// nor is a capture that keeps what it takes, for choosing between exchanges is a judgment
// the captures alone cannot make. A quiet check never counts as the better move.
//
// Material is counted in the capture values of the engine's opening value set (a pawn 2, a
// silver 18, a rook 39; a promotion adds its gain), whatever set a game left installed.
#pragma once

#include <string>
#include <vector>

#include "position/position_stack.h"

namespace quendo {

// The smallest loss the check reports: one pawn.
inline constexpr int book_vet_threshold = 2;

struct book_vet_result {
    // Material given away against the side's best move; below book_vet_threshold the move
    // passes.
    int loss = 0;
    // True when the move keeps its material but leaves a capture the side should take; then
    // `line` is the side's better line from the same position. Otherwise `line` is the
    // opponent's winning line after the move.
    bool missed = false;
    std::vector<move_pair> line;
    // The CSA texts of `line` from the position it starts at ("-3315KA +...").
    std::string line_text;
    // The pieces won along the line, less those taken back, by kind: by the opponent when the
    // move loses, by the side when it missed a capture ("銀", "角・歩2枚").
    std::string pieces;

    bool passed() const { return loss < book_vet_threshold; }
};

// Checks the move of the side to move (teban) on ply 0: from a board square or a hand slot,
// to the target square with promote_flag for a promotion. The move must be legal. Works on
// the plies above 0 and leaves every ply, the key and the hand tallies as it found them.
book_vet_result book_vet_move(int from, int to);

// The second check, for quiet threats the exchanges do not show (a bishop that will promote,
// a pawn push that wins a pawn): the move is compared with the engine's own choice by the
// think's search (think_search at book_engine_level, no randomness). Each of the two moves is
// judged the same way, by the search of the opponent's answer to it from the state of a new
// game's first think (tables cleared), so that a move's result depends on its position alone;
// the move fails when it scores book_engine_margin or more below the engine's choice. The
// caller gives the platform the clock that moves one millisecond per reading, as the driver's
// deterministic think does, so that the search's budgets count readings and a build repeats.
// The search reads the game's earlier moves from the record, as a think does; the build plays
// its lines on ply 0 and keeps the record empty.
inline constexpr int book_engine_level = 3;
// In the search's score a pawn taken swings 54 and a bishop's promotion 189: a horse conceded
// costs 190 and more. Sound opening moves that the search merely likes less than its own
// choice stay below 135 in the shipped books; 180 lies clear of both.
inline constexpr int book_engine_margin = 180;

struct book_engine_result {
    // How much lower the move scores than the engine's choice (0 when the engine chose the
    // move or scores its choice no higher); from book_engine_margin on the move fails.
    int loss = 0;
    move_pair choice;
    // The CSA texts of the engine's choice and of the move, each followed by the opponent's
    // expected line after it ("+8866KA -9394FU +6693UM").
    std::string choice_text;
    std::string line_text;

    bool passed() const { return loss < book_engine_margin; }
};

// Checks the move of the side to move (teban) on ply 0, as book_vet_move takes it. Plays on
// ply 0 and puts the position, the move number, the key, the hand tallies, the value set and
// the learning switch back; allocates the engine's tables when they are not there (and frees
// them then).
book_engine_result book_engine_check(int from, int to);

// "…は探索の手より劣ります（…、探索の手 … との差 N）".
std::string book_engine_message(const book_engine_result& result);

// The message of a failed check, in the program's words: "…で駒を損します（…）" or
// "…ではただで取れる駒を取りません（…）".
std::string book_vet_message(const book_vet_result& result);

}  // namespace quendo
