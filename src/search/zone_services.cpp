// The neighbourhood tests of the node state: zone_attack_level, near_enemy_max_kind and
// slider_line_through.
#include <cstdlib>

#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/node_state.h"
#include "search/zone_squares.h"

namespace quendo {

// Keeps the highest weight met over the zone squares: 1 for an enemy pawn, 2 for another enemy
// kind up to kind_knight, 3 for a higher one. Weights are not added up, so three pawns still give
// 1.
int zone_attack_level(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    int level = 0;
    for (int offset : zone_offsets) {
        const int q = oriented_square(side, square, offset);
        if (q == 0) continue;
        const int code = cur_board[q];
        if (!is_piece(code)) continue;
        // This test comes before the owner test, so a king of either side gives 3.
        if (is_king(code)) return 3;
        if (owner_of(code) == side) continue;
        const int kind = kind_of(code);
        if (kind > kind_knight) return 3;
        const int weight = kind == kind_pawn ? 1 : 2;
        if (level < weight) level = weight;
    }
    return level;
}

int near_enemy_max_kind(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    int best = 0;
    for (int offset : near_offsets) {
        const int q = oriented_square(side, square, offset);
        if (q == 0) continue;
        const int code = cur_board[q];
        if (!is_piece(code) || owner_of(code) == side) continue;
        const int kind = kind_of(code);
        // Kinds above kind_knight are reported as 4 without telling them apart; 0 means that no
        // enemy piece stands near.
        if (kind > kind_knight) return 4;
        if (kind > best) best = kind;
    }
    return best;
}

// With a rook on 55, via 54 and target 52, the walk marks 54, needs 53 empty and answers 1. With
// via and target swapped it meets the target first and answers 0.
int slider_line_through(int square, int via, int target) {
    refresh_cur_pointers();
    if (!is_board_square(square) || !is_board_square(via) || !is_board_square(target)) return 0;
    if (via == square || target == square) return 0;
    const int code = cur_board[square];
    if (!is_piece(code)) return 0;
    const int step = step_between(square, via);
    if (step_between(square, target) != step) return 0;
    // Each case accepted below holds unit to 1, 9, 10 or 11, so a step of 0 cannot reach the walk,
    // which would then never end.
    const int unit = std::abs(step);
    switch (kind_of(code)) {
        case kind_lance:
            if (step != (is_sente_piece(code) ? -1 : 1)) return 0;
            break;
        case kind_bishop:
        case kind_horse:
            if (unit != 9 && unit != 11) return 0;
            break;
        case kind_rook:
        case kind_dragon:
            if (unit != 1 && unit != 10) return 0;
            break;
        default:
            return 0;
    }
    // via lies on the way to target (or is target); every other square between is empty.
    bool passed_via = false;
    for (int q = square + step; is_board_square(q); q += step) {
        if (q == via) passed_via = true;
        if (q == target) return passed_via ? 1 : 0;
        if (q != via && cur_board[q] != empty_code) return 0;
    }
    return 0;
}

}  // namespace quendo
