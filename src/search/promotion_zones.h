// A table-driven "may this piece promote on this move" for the scans that ask it of every map
// entry: the capture list asks it of nearly every attack of a side, so it reads a kind mask and
// the move rules' square table instead of working out ranks.
#pragma once

#include <cstdint>

#include "position/move_rules.h"
#include "position/types.h"

namespace quendo {

namespace detail {
// Kinds with a promoted form, as bits of a mask: pawn, lance, knight, silver, bishop, rook.
// Empty squares (kind 0), golds, kings, promoted pieces and walls (0xFF reads as kind 15) have
// none.
inline constexpr unsigned promotable_kinds = (1u << kind_pawn) | (1u << kind_lance) |
                                             (1u << kind_knight) | (1u << kind_silver) |
                                             (1u << kind_bishop) | (1u << kind_rook);
}  // namespace detail

// The piece `code` (a board byte) standing on the board square `from` may promote moving to
// `to` (its 0x80 flag ignored): it has a promoted form and `from` or `to` lies in its owner's
// promotion zone. False when `from` is not a board square.
inline bool may_promote_on_move(int from, int to, int code) {
    if (!is_board_square(from) || !((detail::promotable_kinds >> kind_of(code)) & 1u)) return false;
    // The zone bits of the move rules' square table (index 0..127, 0 off the board).
    const std::uint8_t* squares = detail::promotion_squares.of[side_index(owner_of(code))];
    return ((squares[from] | squares[target_of(to)]) & detail::zone_square) != 0;
}

}  // namespace quendo
