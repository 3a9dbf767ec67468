// Plans along the lines of the examined side's lances, bishops and rooks and of bishop drops:
// a blocker of the side's own that steps off a slider's line with a gain (discovered attacks
// and checks, the capture of a lone defender), an enemy piece that shields another (skewers
// and x-rays), and a gold drop that lures the enemy king off the only guard of a piece on a
// rook's line.
//
// Every rule reads the current ply's board, piece list, hand tallies and free attack map and
// the plan context of the last plan_setup_side; plans go to plan_list through plan_add. own is
// the context's side, enemy the other; counts and first attackers are those of the free map.
#pragma once

namespace quendo {

// Runs slider_line_plans for each own unpromoted lance (forward) and each own bishop, horse
// (diagonals), rook and dragon (orthogonals).
void plan_slider_lines();
// The plans of one slider square along one step: capture of the enemy defender of the piece
// behind the own blocker (22), blocker moves that win material or promote while uncovering the
// line (16, 22), x-rays through the enemy piece at the one behind it (100), and the sub-rules
// below.
void slider_line_plans(int slider, int step);
// The blocker's move to M tried as each promotion choice a discovery allows.
void plan_discover_both(int blocker, int to, int code, int target);
// A blocker move to M that threatens something of its own besides the uncovered line (25).
void plan_discover_move(int blocker, int to, int code, int promote, int target);
// A blocker move that gives check while uncovering the line onto the target (21).
void plan_discover_check_move(int slider, int step, int blocker, int target, int code,
                              int target_kind);
// A blocker capture of the target's only defender where the defender cannot take back and
// still guard the target (133).
void plan_discover_defender_capture(int slider, int step, int blocker, int target, int code,
                                    int target_kind);
// Bishop and horse moves onto a square from which an unpromoted enemy rook, or the enemy king
// right beside it, shields a piece behind it (19); then plan_bishop_drop_skewer.
void plan_bishop_skewer();
// Bishop drops behind an enemy rook or dragon that shields a piece, and checking drops next to
// the enemy king that shields a piece behind it (19). Nothing when the enemy king is off the
// board.
void plan_bishop_drop_skewer();
// With a gold in hand, rook_line_gold_drop for each own rook and dragon along its four lines.
void plan_rook_line_gold_drop();
// A gold drop next to the enemy king on a square only the king covers, so that taking the gold
// draws the king away from the piece on the rook's line it alone guards (26).
void rook_line_gold_drop(int rook, int step);

}  // namespace quendo
