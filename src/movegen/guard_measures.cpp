/*
 * Scores a square from the current ply's board and free attack map. One measure follows own
 * sliding lines through the square to the piece beyond it, while the other two add up what
 * surrounds it. They read whatever the attack map holds, so it has to match the board before a
 * call.
 */
#include "movegen/guard_measures.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"

namespace quendo {

int xray_value(int side, int square, int kind) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int own = side_index(side);
    const int enemy = own ^ 1;
    const int dropped = make_piece(side, kind & 0x07);
    int best = 0;
    const int count = attack_map.free.count(square, own);
    for (int i = 0; i < count; ++i) {
        const int p = attack_map.free.attacker(square, own, i);
        if (!is_board_square(p)) continue;
        const int code = cur_board[p];
        const int line = code & 0x07;
        const bool lance = kind_of(code) == kind_lance;
        // The mask gives a horse the line kind of a bishop and a dragon that of a rook, while a
        // promoted lance does not count as a lance.
        if (lance ? (kind & 0x07) == kind_lance
                  : !((line == kind_bishop || line == kind_rook) && line != (kind & 0x07)))
            continue;
        // Only a sliding line of p runs on past the square (a horse's or dragon's one step
        // beside its lines defends nothing beyond).
        const int step = step_between(p, square);
        const int unit = step < 0 ? -step : step;
        const bool slides = lance                 ? step == (side ? -1 : 1)
                            : line == kind_bishop ? unit == 9 || unit == 11
                                                  : unit == 1 || unit == 10;
        if (!slides) continue;
        int g = square + step;
        while (is_board_square(g) && cur_board[g] == empty_code) g += step;
        if (!is_board_square(g) || !is_side_piece(cur_board[g], side)) continue;
        const int defended = attack_map.free.count(g, own);
        // Only an exact balance matters: with two defenders against two attackers, cutting one
        // line leaves one against two. A piece already outnumbered, or with a defender to spare,
        // is passed over.
        if (defended == 0 || defended != attack_map.free.count(g, enemy)) continue;
        if (g == square + step && piece_can_reach(dropped, square, g)) continue;
        const int value = capture_value[kind_of(cur_board[g])];
        if (value > best) best = value;
    }
    return best;
}

int sum_attacks_around(int square, int side) {
    if (!is_board_square(square)) return 0;
    const int enemy = side_index(side) ^ 1;
    int sum = 0;
    for (int step : king_scan_steps) {
        const int q = square + step;
        // An enemy piece that hits three of the neighbours adds three.
        if (is_board_square(q)) sum += attack_map.free.count(q, enemy);
    }
    return sum;
}

int count_guards_near(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    int n = 0;
    for (int file = file_of(square) - 2; file <= file_of(square) + 2; ++file)
        for (int rank = rank_of(square) - 2; rank <= rank_of(square) + 2; ++rank) {
            // The clipping has to come before make_square: file 1 with rank 11 would otherwise
            // give 21, a real square on file 2.
            if (file < 1 || file > 9 || rank < 1 || rank > 9) continue;
            const int code = cur_board[make_square(file, rank)];
            if (!is_side_piece(code, side)) continue;
            const int k = kind_of(code);
            // Kinds above the king are the promoted ones; the king itself is not counted.
            if (k == kind_silver || k == kind_gold || k > kind_king) ++n;
        }
    return n;
}

}  // namespace quendo
