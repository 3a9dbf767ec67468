// The root snapshot: a private copy of the game position (ply 0) with its own pin lists,
// taken when the human's turn begins. While the pondering thread owns the position stack, the
// user interface checks the human's input with these routines, which read and write only the
// snapshot (and their caller's own lists), never the stack or any other shared table.
#pragma once

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/snapshot.h"

namespace quendo {

struct root_snapshot_t {
    position_snapshot position;
    pin_list_t pins[2];  // by side index, for the snapshot's own kings
};
extern root_snapshot_t root_snapshot;

// Fills the snapshot from ply 0 and teban and builds its pin lists.
void take_root_snapshot();

// The counterparts of check_move, move_targets, attackers_of, has_pawn_in_file,
// is_pawn_drop_mate, build_pin_lists, scan_pins and slider_reaches on the snapshot.
int snap_check_move(int from, int to, int side);
int snap_move_targets(int square, int side, sq_list& out);
int snap_attackers_of(int square, int side, int limit, sq_list& out);
int snap_has_pawn_in_file(int square, int side);
int snap_is_pawn_drop_mate(int from, int to);
void snap_build_pin_lists();
void snap_scan_pins(int side, int king_square);
int snap_slider_reaches(int code, int square, int target);

}  // namespace quendo
