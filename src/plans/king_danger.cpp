/*
 * Scores king exposure from tables and tests a single move for direct check, without searching or
 * making the move. Both functions refresh the current-ply pointers before reading the board or
 * piece list. The danger level sums attack pressure, free neighbours and enemy hand value, then
 * compares them with thresholds built from piece values; the check test briefly edits the board
 * and restores it.
 */
#include "plans/king_danger.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

int king_danger_level(int side) {
    count_hands();
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king)) return 0;
    const int own = side_index(side);
    const int enemy = own ^ 1;
    const int gold = capture_value[kind_gold];
    const int knight = capture_value[kind_knight];
    const int silver8 = base_value[kind_silver];
    const int gold9 = base_value[kind_gold];

    int weight = 0;
    int free_squares = 0;
    for (int step : king_scan_steps) {
        const int q = king + step;
        if (!is_board_square(q)) continue;
        const int a = attack_map.free.count(q, enemy);
        const int d = attack_map.free.count(q, own);
        const int code = cur_board[q];
        // Outnumbered attackers add only a knight's value. Equal or greater numbers add a gold,
        // plus the piece at stake, or a second gold if the square is empty and attackers lead: 2
        // against 1 there gives two golds.
        if (a > 0 && a < d) {
            weight += knight;
        } else if (a > 0) {
            weight += gold;
            if (is_side_piece(code, side))
                weight += capture_value[kind_of(code)];
            else if (code == empty_code && a > d)
                weight += gold;
        } else if (!is_side_piece(code, side)) {
            // An unattacked enemy piece counts as free too; own pieces and the board edge do not.
            ++free_squares;
        }
    }
    int hand = 0;
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        hand += hand_count(enemy, kind) * base_value[kind];

    const bool rook_and_gold = hand_count(enemy, kind_rook) > 0 && hand_count(enemy, kind_gold) > 0;
    // Few free squares never suffice alone: each case also needs weight.
    if ((free_squares <= 1 && weight >= 2 * gold) ||
        (free_squares <= 2 && hand >= silver8 && weight > 0) ||
        (free_squares <= 3 && hand >= silver8 + gold9 && weight >= gold) ||
        (weight >= 2 * gold && rook_and_gold) ||
        (free_squares <= 3 && weight >= 4 * gold && hand >= silver8))
        return 2;
    if (weight + hand >= 3 * gold9 || (free_squares <= 2 && (hand >= silver8 || weight >= gold9)))
        return 1;
    return 0;
}

int move_gives_check(int from, int to) {
    refresh_cur_pointers();
    if (!(is_board_square(from) || is_hand_slot(from))) return 0;
    const int piece = cur_board[from];
    if (!is_piece(piece)) return 0;
    const int dest = target_of(to);
    if (!is_board_square(dest)) return 0;
    const int king = cur_piece_list[opponent_king_slot(is_sente_piece(piece))];
    if (!is_board_square(king)) return 0;
    // piece_attacks works from the board, so the piece must stand on dest; the saved code brings
    // back any captured piece.
    const std::uint8_t saved = cur_board[dest];
    cur_board[dest] = static_cast<std::uint8_t>(promotes(to) ? promote_code(piece) : piece);
    const int answer = piece_attacks(dest, king) ? 1 : 0;
    cur_board[dest] = saved;
    return answer;
}

}  // namespace quendo
