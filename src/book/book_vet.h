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

// The message of a failed check, in the program's words: "…で駒を損します（…）" or
// "…ではただで取れる駒を取りません（…）".
std::string book_vet_message(const book_vet_result& result);

}  // namespace quendo
