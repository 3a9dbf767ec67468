// Whether a piece put en prise is really lost: the move and the opponent's one capture are
// played above cur_ply, then a short mate search and the short plan detector judge it.
#pragma once

#include <cstdint>

namespace quendo {

// 0 the piece is lost for nothing; 1 it cannot be taken, or taking it gives the side a plan
// worth the price; 2 taking it lets the side mate. cur_ply, its board, maps, hands and key are
// as before the call on every exit, a stop included (the stop itself passes on to the
// caller's landing point). side is a side code; from a board square or the side's hand slot;
// to the target, + 0x80 to promote. A move that is not the side's (no piece of the side on
// from, a target off the board or holding an own piece or a king) answers 0.
int test_piece_sacrifice(int side, int from, int to);

// What decided the answer, for the driver and the tests.
enum class sacrifice_reason : std::uint8_t {
    refused,        // 0: not a move of the side
    no_headroom,    // 1: too near the top of the stack to play the moves and the mate search
    evasion_other,  // 1: the move checks and no evasion takes the piece
    not_attacked,   // 1: the opponent does not attack the square
    king_defended,  // 1: the first usable taker is the king and the side defends the square
    pinned,         // 1: every taker is pinned off the line to the square
    mate,           // 2: after the capture the side mates (mate_length plies)
    plan,           // 1: after the capture the side has a plan worth the price
    lost,           // 0: neither
};
struct sacrifice_verdict {
    sacrifice_reason reason = sacrifice_reason::refused;
    int answer = 0;
    int price = 0;         // M: what the moved piece is worth
    int gained = 0;        // C: what the move captured
    int capture_from = 0;  // the opponent's capture, when one was played
    int capture_to = 0;    // + 0x80 when it promotes
    int mate_length = 0;   // plies of the mate found after the capture
    int plan_index = -1;   // the plan_list entry that counted
};

// test_piece_sacrifice, telling what decided the answer.
int test_piece_sacrifice_why(int side, int from, int to, sacrifice_verdict& why);

}  // namespace quendo
