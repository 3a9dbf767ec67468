#include "record/rules_bridge.h"

#include "position/board_tables.h"
#include "position/move_rules.h"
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
    return promotion_status(from, to, piece);
}

int record_check_move(int from, int to, int side) {
    int saved = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    int code = check_move(from, to, side);
    cur_ply = saved;
    refresh_cur_pointers();
    return code;
}

}  // namespace quendo
