/*
 * Answers rule questions about a frozen copy of ply 0 by running board routines on root_snapshot
 * instead of on the position stack. take_root_snapshot has to run first. After that the queries
 * hand the copied board, with the piece list, hand end and pins where needed, to the shared rule
 * routines, and the yes-or-no ones turn the result into 1 or 0.
 */
#include "position/root_snapshot.h"

#include "position/move_rules.h"

namespace quendo {

root_snapshot_t root_snapshot;

namespace {

rules_position snapshot_position() {
    position_snapshot& s = root_snapshot.position;
    return rules_position{s.board, s.piece_list, s.hand_end, root_snapshot.pins, true};
}

}  // namespace

void take_root_snapshot() {
    // The copy has to come first, because the pin lists are built from the copied position.
    save_position_snapshot(root_snapshot.position);
    snap_build_pin_lists();
}

int snap_check_move(int from, int to, int side) {
    return check_move_in(snapshot_position(), from, to, side);
}

int snap_move_targets(int square, int side, sq_list& out) {
    return move_targets_on(root_snapshot.position.board, square, side, out);
}

int snap_attackers_of(int square, int side, int limit, sq_list& out) {
    const position_snapshot& s = root_snapshot.position;
    return attackers_of_on(s.board, s.piece_list, square, side, limit, out);
}

int snap_has_pawn_in_file(int square, int side) {
    return has_pawn_in_file_on(root_snapshot.position.board, square, side) ? 1 : 0;
}

int snap_is_pawn_drop_mate(int from, int to) {
    return is_pawn_drop_mate_in(snapshot_position(), from, to) ? 1 : 0;
}

void snap_build_pin_lists() {
    build_pin_lists_in(snapshot_position());
}

void snap_scan_pins(int side, int king_square) {
    scan_pins_on(root_snapshot.position.board, side, king_square,
                 root_snapshot.pins[side_index(side ? sente : gote)]);
}

int snap_slider_reaches(int code, int square, int target) {
    return slider_reaches_on(root_snapshot.position.board, code, square, target) ? 1 : 0;
}

}  // namespace quendo
