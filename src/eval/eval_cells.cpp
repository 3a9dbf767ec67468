/*
 * Holds the cells shared by the evaluation terms and fills those that depend on the position and
 * the evaluated side, so set_eval_cells must run before a term reads them.
 */
#include "eval/eval_cells.h"

#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

int node_phase = 0;
int eval_weight = 27;
int eval_own_king = 0;
int eval_enemy_king = 0;
int eval_own_index = 1;
int eval_enemy_index = 0;
int eval_attack_force[2] = {};
int eval_side = 0x80;
int eval_own_best_net = 0;
int eval_opp_best_net = 0;

int eval_weight_of_phase(int phase) {
    return phase <= 1 ? 27 : phase == 2 ? 12 : 9;
}

void set_eval_cells(int side) {
    refresh_cur_pointers();
    int phase = game_phase();
    // A node that game_phase puts in phase 0 while game_stage is 2 is weighed as phase 2, so its
    // material weight is 12 instead of 27.
    if (game_stage == 2 && phase < 2) phase = 2;
    node_phase = phase;
    eval_weight = eval_weight_of_phase(phase);
    const int own = cur_piece_list[king_slot(side)];
    const int enemy = cur_piece_list[opponent_king_slot(side)];
    eval_own_king = is_board_square(own) ? own : 0;
    eval_enemy_king = is_board_square(enemy) ? enemy : 0;
    eval_side = side;
    eval_own_index = side_index(side);
    eval_enemy_index = side_index(opponent_of(side));
}

}  // namespace quendo
