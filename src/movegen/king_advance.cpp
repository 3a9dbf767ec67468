#include "movegen/king_advance.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// The rank as the side sees it: 1 is the enemy's back rank.
int rank_seen(int side, int square) {
    return side ? rank_of(square) : 10 - rank_of(square);
}

bool enemy_piece_on(int side, int file, int rank) {
    if (file < 1 || file > 9 || rank < 1 || rank > 9) return false;
    return is_enemy_piece(cur_board[make_square(file, rank)], side);
}

}  // namespace

int king_entry_done(int side, int king_square) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (!is_board_square(king_square)) return 0;
    const int enemy = opponent_of(side);
    if (count_big_pieces(enemy) != 0) return 0;
    if (rank_seen(side, king_square) > 3) return 0;
    const int enemy_index = side_index(enemy);
    if (hand_total(enemy_index) != hand_count(enemy_index, kind_pawn)) return 0;
    // What could still stop the king: enemy pieces stronger than a knight close around it.
    const int kf = file_of(king_square), kr = rank_of(king_square);
    int stoppers = 0;
    for (int f = kf - 2; f <= kf + 2; ++f)
        for (int r = kr - 2; r <= kr + 2; ++r)
            if (enemy_piece_on(side, f, r) && kind_of(cur_board[make_square(f, r)]) > kind_knight)
                ++stoppers;
    return stoppers <= 1 ? 1 : 0;
}

int king_path_crowded(int side, int square) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (!is_board_square(square)) return 0;
    const int df = file_of(square), dr = rank_of(square);
    // The ranks two or more beyond the square toward the enemy's back rank: none when the
    // square is within two ranks of it.
    const int first = side ? 1 : dr + 2;
    const int last = side ? dr - 2 : 9;
    int count = 0;
    for (int f = df - 1; f <= df + 1; ++f)
        for (int r = first; r <= last; ++r)
            if (enemy_piece_on(side, f, r)) ++count;
    return count >= 4 ? 1 : 0;
}

void gen_king_advance(int side) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (cur_ply > 6) return;
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king) || !is_king(cur_board[king])) return;
    // Shallow in the search the king may still be on its way (up to the side's rank 7, as
    // the side sees it); deeper only a king already past the centre.
    const int r = rank_seen(side, king);
    if (r > (cur_ply <= 3 ? 7 : 4)) return;
    const int priority = 10 * (10 - r);
    if (king_entry_done(side, king)) return;

    const int enemy = side_index(opponent_of(side));
    // The targets are copied: movlist_add_replace refills the shared scratch lists.
    sq_list targets;
    move_targets(king, side, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int d = targets.square[i];
        if (!is_board_square(d) || rank_seen(side, d) >= r) continue;
        if (attack_map.full.count(d, enemy) != 0) continue;
        if (king_path_crowded(side, d)) continue;
        movlist_add_replace(king, d, priority);
    }
}

}  // namespace quendo
