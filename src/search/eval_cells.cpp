/*
 * Fills the globals that an evaluation starts from: set_eval_cells settles the phase first,
 * because the material weight derives from it, then looks up both kings and side indexes for the
 * given side.
 */
#include "search/eval_cells.h"

#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

int node_phase = 0;
int eval_weight = 27;
int own_king_sq = 0;
int enemy_king_sq = 0;
int own_index = 1;
int enemy_index = 0;
int eval_attack_force[2] = {};

int eval_weight_of_phase(int phase) {
    return phase <= 1 ? 27 : phase == 2 ? 12 : 9;
}

void set_eval_cells(int side) {
    int phase = game_phase();
    // A game_stage of 2 lifts phases 0 and 1 to 2, which lowers the weight from 27 to 12.
    if (game_stage == 2 && phase < 2) phase = 2;
    node_phase = phase;
    eval_weight = eval_weight_of_phase(phase);
    const int own = cur_piece_list[king_slot(side)];
    const int enemy = cur_piece_list[opponent_king_slot(side)];
    own_king_sq = is_board_square(own) ? own : 0;
    enemy_king_sq = is_board_square(enemy) ? enemy : 0;
    own_index = side_index(side);
    enemy_index = side_index(opponent_of(side));
}

}  // namespace quendo
