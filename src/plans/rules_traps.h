// Attacks on trapped enemy pieces and on pieces that threaten our own: the main rule, its
// three sub-rules and the two tests it shares with other rules.
//
// Own is the side of plan_context, enemy the other. Everything reads the board, the free and
// full attack maps, the pin lists and the hand tallies of cur_ply as the caller built them;
// only attack_move_refuted changes the board, and it puts back what it changed.
#pragma once

namespace quendo {

// Attacks on the enemy pieces that have no safe move, or whose every safe move gives up a
// threat they make now: up to six attacking moves per piece (reason 14), with the sub-rules
// below. answer_mode 1 takes the opponent's capture list where 0 takes the side to move's.
// The leading argument is unused (every caller passes 0).
void plan_trap_piece(int unused, int answer_mode);
// Pawn drops between the target and its first enemy defender when that defender is a slider
// (reason 52).
void plan_pawn_drop_line(int target, int score);
// Knight drops against the enemy piece standing in front of the target, seen from the
// examined side (reason 137). Needs a knight and a pawn in hand.
void plan_knight_drop_front(int target);
// Attacks on the square the target's first own attacker would uncover by taking it (reason
// 166), at most three.
void plan_hit_defender(int target);

// What the side loses when a piece of the kind is dropped on the square: the highest value of a
// piece of the side behind the square on the line of one of the side's sliders attacking it,
// which that slider alone keeps from being won (the other side attacks it exactly as often as
// the side defends it) and which the dropped piece would not defend itself. 0 when none.
int drop_cut_defence_value(int side, int square, int kind);
// 1 when the attacking move (from, to; +0x80 promotes) leaves the piece on target a real
// escape: the move is made on cur_board and the piece list for the question and put back.
int attack_move_refuted(int target, int from, int to);

}  // namespace quendo
