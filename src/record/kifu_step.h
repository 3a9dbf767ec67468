// Stepping the game position on ply 0 along the record: forward by the next move of the
// current line, back by the current move, and to any node of the tree. The record's current
// node and ply 0 always move together.
#pragma once

namespace quendo {

// Steps forward by the first continuation of the current node: 0, or -1 when there is none
// (nothing changes then).
int kifu_susumeru();
// Steps back by the current move: 0, 1 when there is nothing to step back (move 0), -1 when
// the position did not match the move (the position is then rebuilt from the start).
int kifu_modosu();
// kifu_modosu while cur_move_no > n and a step changes it.
void kifu_modosu_to(int n);
// Replays the record from its start to the node of that pool index: 0 found, -1 not (the
// position is then the start position).
int kifu_go_to_node(int node_index);
// Puts ply 0 back to the start position of the record: the start node, move 0.
void kifu_go_to_start();
// Installs the record's side of the position code's record link (repetition counting and the
// start node). Called once after the pool is allocated.
void kifu_install_record_link();

}  // namespace quendo
