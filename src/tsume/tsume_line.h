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
    std::uint8_t check = 0;  // the check tag of the move (0 direct, a square for discovered)
};
// Entry p holds the move that leads to ply p.
extern tsume_line_entry tsume_line[ply_count];
extern int tsume_root_ply;

}  // namespace quendo
