/*
 * Finds check evasions for the mate search by walking the shared candidate generator, either
 * stopping at the first legal move or filling the current list with legal ones.
 */
#include "tsume/evasion_bridge.h"

#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/movlist.h"
#include "position/position_stack.h"

namespace quendo {

int tsume_can_escape_check(int side) {
    build_pin_lists();
    const bool found = for_each_candidate(side, [](int from, int to, int code) {
        if (code != move_legal) return false;
        // Returning true ends the walk, so cur_move keeps the first legal move found.
        cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        return true;
    });
    return found ? 1 : 0;
}

int tsume_gen_evasions(int side) {
    build_attack_maps();
    movlist_t& list = cur_movlist();
    list.count = 0;
    for_each_candidate(side, [&](int from, int to, int code) {
        // Once the list is full, further legal moves are dropped.
        if (code == move_legal && !list.full())
            list.entry[list.count++] = movlist_entry{
                static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), 50, 0, 0, 0};
        return false;
    });
    movlist_sort();
    return list.count;
}

}  // namespace quendo
