// The cells one evaluation sets before it calls its terms, and the cells a term writes for the
// terms after it. Every call rewrites them before they are read; nothing here lives across
// calls.
#pragma once

namespace quendo {

struct eval_context_t {
    int side = 0x80;       // the evaluated side (side code)
    int node_phase = 0;    // game_phase of the ply, raised to 2 in a game_stage-2 think
    int eval_weight = 27;  // the material weight of node_phase
    int own_king_sq = 0;   // 0 when that king is not on the board
    int enemy_king_sq = 0;
    int own_index = 1;  // side indexes of the two sides (1 sente, 0 gote)
    int enemy_index = 0;
    // Written by tactical_balance: the best net gains of the evaluated side's capture list and
    // of the opponent's (0 when a list is empty).
    int own_best_net = 0;
    int opp_best_net = 0;
};
extern eval_context_t eval_context;

// Sets the evaluated side, both king squares and both side indexes from cur_ply.
void eval_context_set_side(int side);

}  // namespace quendo
