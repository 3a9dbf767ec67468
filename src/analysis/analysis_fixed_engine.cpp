// A deterministic stand-in for the engine: the value of a position is the material on board
// and in hand, and the best move the first legal move that takes the most. It answers the same
// for the same position on every machine and at every speed, which the timed search cannot.
#include "analysis/analysis.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/piece_values.h"
#include "position/types.h"
#include "search/think.h"

namespace quendo {

namespace {

int material_for(int side) {
    int total = 0;
    const std::uint8_t* board = ply_board[0];
    for (int s = 11; s < hand_slot_limit; ++s) {
        if (!is_board_square(s) && !is_hand_slot(s)) continue;
        if (is_hand_slot(s) && s >= hand_end[0]) break;
        const int piece = board[s];
        if (piece == empty_code || piece == wall_code) continue;
        const int kind = kind_of(piece);
        if (kind == kind_king) continue;
        const int value = capture_value[kind];
        total += ((piece & sente) != 0) == (side == sente) ? value : -value;
    }
    return total;
}

}  // namespace

analysis_think_answer analysis_fixed_engine(int side) {
    analysis_think_answer a;
    cur_ply = 0;
    refresh_cur_pointers();
    build_attack_maps();
    int best_gain = -1;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code != move_legal) return false;
        const int captured = ply_board[0][target_of(to)];
        int gain = captured == empty_code ? 0 : capture_value[kind_of(captured)];
        if (promotes(to) && is_board_square(from)) gain += promo_gain[kind_of(ply_board[0][from])];
        if (gain > best_gain) {
            best_gain = gain;
            a.move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        }
        return false;
    });
    cur_ply = 0;
    refresh_cur_pointers();
    if (best_gain < 0) {
        a.status = think_resigns;
        return a;
    }
    a.status = think_move;
    a.score = 10 * (material_for(side) + best_gain);
    a.score_valid = 1;
    return a;
}

}  // namespace quendo
