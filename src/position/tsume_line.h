// The mate solvers' move line and the ply at which the current solve started. Read by the
// check-escape tests and the engine's related-position probes.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

struct tsume_line_entry {
    std::uint8_t from = 0;
    std::uint8_t to = 0;  // + 0x80 promote
    std::uint8_t piece = 0;
    std::uint8_t captured = 0;
    // The check tag of an attacker's move: 0 the moved piece alone checks; a square 11..99
    // the only checker is that other piece (a discovered check); 3 the checkers must be
    // counted again; bit 7 set a double check (the moved piece is one of the two).
    std::uint8_t check = 0;
};
// Entry p holds the move tried at ply p, the one that leads from ply p to ply p + 1.
extern tsume_line_entry tsume_line[ply_count];
extern int tsume_root_ply;

// A move as the solvers hand it around: origin square or hand slot, destination (+ 0x80
// promote).
struct move2 {
    int from = 0;
    int to = 0;
    bool operator==(const move2&) const = default;
};

// Moves answered by a capture on their square: the other promotion form of a remembered
// move (same origin and square) loses the same way and is not searched.
struct capture_memo {
    int count = 0;
    move2 moves[128];
    void add(int from, int to) {
        if (count < 128) moves[count++] = {from, to};
    }
    bool has(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (moves[i].from == from && target_of(moves[i].to) == target_of(to)) return true;
        return false;
    }
};

// Writes the move tried at cur_ply into the line: its piece and what it takes as they stand
// now, with the check tag for an attacker's move (0 for the defender's).
void write_line(int from, int to, int tag);

}  // namespace quendo
