// Evaluation terms of material and king safety at large: the pieces bearing on a king, the
// material balance with its positional corrections, the pieces in hand and how far each king
// has got into the enemy camp. Each term reads cur_ply, both hand tallies, the free attack map
// of the ply and the cells of eval/eval_cells.h; none of them changes anything.
// count_big_pieces (bishops and rooks a side owns) is in search/node_state.h; the placement
// and shape terms are in eval_placement.cpp and eval_shapes.cpp.
#pragma once

namespace quendo {

// The number of pieces of `side` (side code) bearing on the other side's king: golds,
// silvers, knights, lances and promoted pieces close to that king (those within king distance
// 3 count 1, the others half), bishops and rooks 2 each. 0 when that king is not on the board.
int attack_force(int side);
// attack_force of both sides in one walk of the pieces, by side index (gote 0, sente 1).
void attack_forces(int force[2]);

// The side's material minus the other side's, in value units (the caller weights it), with the
// corrections for placement, pawn counts and the opening class.
int material_balance(int side);
// material_balance(side), with attack_forces written into force, in one walk of the pieces.
int material_balance_and_forces(int side, int force[2]);
// The two halves of material_balance_and_forces, each in a walk of its own, for a caller that
// may not need the forces: material_balance(side), and attack_forces into force.
int material_balance_walked(int side);
void attack_forces_walked(int force[2]);

// The pieces in both hands together.
int hand_piece_total();

// 0..4: how well the king of `side` on king_square is placed to enter the enemy camp (4 safe
// inside or with a free path, 0 blocked or far). 0 for a square off the board.
int king_entry_level(int side, int king_square);

// The evaluated side's entering level minus the other king's (eval_own_king, eval_enemy_king).
int king_entry_balance(int side);

// Where the pieces stand: knights, silvers, golds and promoted pawns by the two kings, the
// square tables, misplaced bishops and rooks, advanced pawns and pawns in hand. The side's
// points minus the other side's; the caller divides it by the phase. 0 when a king is missing.
int piece_placement(int side);

// Points for the shapes of the opening, by the think's opening class (current_senkei): weak
// spots beside a side's golds and silvers, a silver on the centre square, and the shapes each
// opening family aims at. The side's points minus the other side's.
int opening_shape_bonus(int side);

}  // namespace quendo
