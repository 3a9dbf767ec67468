/*
 * Snapshots the globals by raw byte copy and writes them back in the destructor, the map stamp
 * together with its maps.
 */
#include "search/node_ply_scope.h"

#include <cstring>

#include "position/attack_map_origin.h"
#include "position/hand_tally.h"

namespace quendo {

node_ply_scope::node_ply_scope() : key_(zobrist_key), move_(cur_move), plan_context_(plan_context) {
    std::memcpy(&maps_, &attack_map, sizeof maps_);
    map_stamp_ = attack_map_stamp();
    std::memcpy(pins_, pin_list, sizeof pins_);
    std::memcpy(tally_, hand_tally, sizeof tally_);
}

// Members are destroyed after this body, so state_ puts cur_ply back last; the lines here must not
// rely on cur_ply.
node_ply_scope::~node_ply_scope() {
    std::memcpy(&attack_map, &maps_, sizeof maps_);
    set_attack_map_stamp(map_stamp_);
    forget_attack_map_origin();
    std::memcpy(pin_list, pins_, sizeof pins_);
    std::memcpy(hand_tally, tally_, sizeof tally_);
    zobrist_key = key_;
    cur_move = move_;
    plan_context = plan_context_;
}

}  // namespace quendo
