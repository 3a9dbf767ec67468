// Positions for the castle-plan and opening-class tests. Both read pieces by their piece-list
// slot in the starting position, so fixtures start from the handicap set-up (which gives the
// standard slots) and move pieces with unchecked moves ("2868": the piece on 28 goes to 68,
// taking what stands there into the mover's hand).
#pragma once

#include <sstream>
#include <string>

#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "settings/settings.h"
#include "support/board_text.h"

namespace quendo::test {

// The engine state these services read, put back to an even game before each case.
inline void reset_opening_state() {
    game_stage = 0;
    teai = 0;
    random_mode = 0;
    book_choice = {1, 1};
    reset_castle_template();
    reset_castle_plans();
}

// The start position of the handicap with the moves made, `side` to move at ply 0.
inline void opening_position(const std::string& moves, int side = sente, int handicap = 0) {
    init_rules_once();
    setup_handicap(handicap, 0);
    teai = handicap;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    std::istringstream in(moves);
    std::string m;
    while (in >> m) play_on_ply0(std::stoi(m.substr(0, 2)), std::stoi(m.substr(2, 2)));
    teban = side;
    cur_ply = 0;
    refresh_cur_pointers();
    build_attack_maps();
}

}  // namespace quendo::test
