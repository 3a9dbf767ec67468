// A position set up as a node of the move selection, as the search hands it over.
#pragma once

#include <string>

#include "plans/castle_plans.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo::test {

struct select_node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int level = 0;
};

// The position at the node's ply with a clean line, no killers, no threat, no castle plan and
// an empty brinkmate table; false when the position text is refused.
inline bool set_select_node(const std::string& sfen, select_node n) {
    if (!set_target_node(sfen, {n.stage, n.ply, n.depth, 6})) return false;
    search_level = n.level;
    search_width = 2;
    for (int p = 0; p < 8; ++p) {
        search_line[p] = {};
        killer_moves[p] = {};
    }
    for (search_line_entry& e : game_line_before_root) e = {};
    threat_length = root_threat_mode = no_pass_move = tseme_active = 0;
    castle_plan_index[0] = castle_plan_index[1] = -1;
    brinkmate_table.count = 0;
    return true;
}

}  // namespace quendo::test
