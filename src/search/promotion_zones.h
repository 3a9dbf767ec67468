// A table-driven "may this piece promote on this move" for the scans that ask it of every map
// entry: the capture list asks it of nearly every attack of a side, so it reads two small
// tables instead of working out ranks.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

namespace detail {
// The sides (bit 1 sente, bit 0 gote) whose promotion zone holds the square, for indexes
// 0..127 (a `to` with its promotion flag cleared); 0 off the board.
struct promotion_zone_table {
    std::uint8_t sides[128] = {};
};
inline constexpr promotion_zone_table promotion_zones = [] {
    promotion_zone_table table;
    for (int sq = 0; sq < 128; ++sq) {
        if (!is_board_square(sq)) continue;
        if (in_promotion_zone(sente, sq)) table.sides[sq] |= 1 << side_index(sente);
        if (in_promotion_zone(gote, sq)) table.sides[sq] |= 1 << side_index(gote);
    }
    return table;
}();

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
    const int zones =
        detail::promotion_zones.sides[from] | detail::promotion_zones.sides[target_of(to)];
    return (zones >> side_index(owner_of(code))) & 1;
}

}  // namespace quendo
