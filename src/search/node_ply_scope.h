// Everything of a node's ply that playing moves above it disturbs: cur_ply with its pointers
// and the search's flags (search_state_guard), the attack maps and pin lists (global, rebuilt
// for every scratch ply), the hand tallies, the key, the current move and the plan context.
// The scope copies them when it is made and puts them back when it goes, also when a stop
// unwinds through it, so the caller finds them byte for byte as it left them.
#pragma once

#include <cstdint>

#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/search_guard.h"

namespace quendo {

class node_ply_scope {
  public:
    node_ply_scope();
    ~node_ply_scope();
    node_ply_scope(const node_ply_scope&) = delete;
    node_ply_scope& operator=(const node_ply_scope&) = delete;

  private:
    search_state_guard state_;
    attack_map_set maps_;
    std::uint64_t map_stamp_;
    pin_list_t pins_[2];
    std::uint8_t tally_[2][16];
    zobrist_words key_;
    move_pair move_;
    plan_context_t plan_context_;
};

}  // namespace quendo
