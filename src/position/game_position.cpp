/*
 * Steps the game state forward or back by one move; only the forward step changes the board
 * itself.
 */
#include "position/game_position.h"

#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/types.h"

namespace quendo {

void advance_game_position(int from, int to) {
    const int saved = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    make_move(move_word(from, to));
    teban = opponent_of(teban);
    ++cur_move_no;
    // Comes after the flip and the count because it takes the new side and number.
    store_move_hash(teban, cur_move_no);
    cur_ply = saved;
    refresh_cur_pointers();
}

void retreat_game_position() {
    teban = opponent_of(teban);
    // From move 5 this gives 4, so the next advance stores its key under 5 again.
    --cur_move_no;
}

}  // namespace quendo
