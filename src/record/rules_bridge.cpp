#include "record/rules_bridge.h"

#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

namespace {

// Whether the piece on `from` reaches `target` along one of its steps on cur_ply.
bool reaches(int from, int target, int piece) {
    int kind = kind_of(piece);
    int sign = is_sente_piece(piece) ? -1 : 1;
    const std::uint8_t* board = ply_board[cur_ply];
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        int step = sign * piece_steps[kind][i];
        int s = from + step;
        // A knight jump from the edge of the board lands on a wall or on the far rank of the
        // neighbouring file; is_board_square with the rank check below keeps it honest.
        while (is_board_square(s)) {
            int rank_gap = rank_of(s) - rank_of(s - step);
            if (rank_gap > 2 || rank_gap < -2) break;
            if (s == target) return true;
            if (!piece_slides[kind][i] || board[s] != 0) break;
            s += step;
        }
    }
    return false;
}

}  // namespace

std::vector<int> record_pieces_reaching(int target, int side) {
    std::vector<int> out;
    if (!is_board_square(target)) return out;
    const std::uint8_t* board = ply_board[cur_ply];
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s)) continue;
        int p = board[s];
        if (!is_piece(p) || owner_of(p) != side) continue;
        if (reaches(s, target, p)) out.push_back(s);
    }
    return out;
}

int record_promotion_status(int from, int to, int piece) {
    if (from > 99 || (to & 0x80) || (piece & promoted_bit) || kind_of(piece) == kind_gold) return 0;
    int side = owner_of(piece);
    if (!in_promotion_zone(side, from) && !in_promotion_zone(side, to)) return 0;
    int kind = kind_of(piece);
    int rank = rank_of(to);
    int last = side ? 1 : 9;
    if (kind == kind_pawn || kind == kind_lance) return rank == last ? 2 : 1;
    if (kind == kind_knight) return (side ? rank <= 2 : rank >= 8) ? 2 : 1;
    return 1;
}

int record_check_move(int from, int to, int side) {
    (void)from;
    (void)to;
    (void)side;
    return 0;
}

}  // namespace quendo
