#include "movegen/positional_context.h"

#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/piece_values.h"

namespace quendo {

std::uint8_t movegen_side_colour = sente;
std::uint8_t movegen_side_index = 1;
std::uint8_t movegen_enemy_index = 0;

void set_movegen_context(int side) {
    movegen_side_colour = static_cast<std::uint8_t>(side ? sente : gote);
    set_movegen_indexes(side);
}

void set_movegen_indexes(int side) {
    movegen_side_index = static_cast<std::uint8_t>(side ? 1 : 0);
    movegen_enemy_index = static_cast<std::uint8_t>(1 - movegen_side_index);
}

int positional_move_unsafe(int from, int to) {
    if (!is_board_square(from) || !is_board_square(to)) return 0;
    const int enemy = attack_map.free.count(to, movegen_enemy_index);
    if (enemy >= attack_map.free.count(to, movegen_side_index)) return 1;
    if (enemy == 0) return 0;
    const int first = attack_map.free.attacker(to, movegen_enemy_index, 0);
    const int attacker = is_board_square(first) ? ply_board[cur_ply][first] : 0;
    const int mover = ply_board[cur_ply][from];
    if (!is_piece(attacker) || !is_piece(mover)) return 0;
    return capture_value[attacker & 0x0F] < capture_value[mover & 0x0F] ? 1 : 0;
}

}  // namespace quendo
