/*
 * Holds the side the positional generators are serving as shared bytes and judges quiet moves for
 * it. Callers set the indexes first; positional_move_unsafe takes no side and weighs the one set
 * last. The view helpers take the side as an argument and leave the bytes alone.
 */
#include "movegen/positional_context.h"

#include "position/attack_maps.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

std::uint8_t movegen_side_colour = sente;
std::uint8_t movegen_side_index = 1;
std::uint8_t movegen_enemy_index = 0;

void set_movegen_indexes(int side) {
    movegen_side_index = static_cast<std::uint8_t>(side_index(side));
    movegen_enemy_index = static_cast<std::uint8_t>(1 - movegen_side_index);
}

void set_movegen_context(int side) {
    movegen_side_colour = static_cast<std::uint8_t>(side ? sente : gote);
    set_movegen_indexes(side);
}

int positional_move_unsafe(int from, int to) {
    refresh_cur_pointers();
    if (!is_board_square(from) || !is_board_square(to)) return 1;
    const int own = movegen_side_index;
    const int enemy = movegen_enemy_index;
    const int theirs = attack_map.free.count(to, enemy);
    // One attack each is refused; two against one goes on to the comparison of values.
    if (theirs >= attack_map.free.count(to, own)) return 1;
    if (theirs == 0) return 0;
    const int a = attack_map.free.first(to, enemy);
    // With no board square listed as first attacker, the counts alone decide.
    if (!is_board_square(a)) return 0;
    return capture_value[kind_of(cur_board[a])] < capture_value[kind_of(cur_board[from])] ? 1 : 0;
}

int side_view(int side, int square) {
    return side ? square : mirror_square(square);
}

bool view_holds(int side, int view_square, int code) {
    const int s = side_view(side, view_square);
    return is_board_square(s) && cur_board[s] == code;
}

bool advances(int side, int from, int to) {
    return rank_of(side_view(side, to)) < rank_of(side_view(side, from));
}

}  // namespace quendo
