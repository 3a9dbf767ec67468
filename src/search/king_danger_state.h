// The node's king-danger state: both kings classified by how far they have left their camp,
// how hard they are pressed and how strong each side's attacking material is, seen from the
// side to move (king_danger_state and king_danger_code in search/node_state.h).
//
// Everything here reads the board, piece list and free attack map of cur_ply (current as the
// caller built them) and the hand tallies; nothing else is written.
#pragma once

namespace quendo {

// Fills king_danger_state (ordered by the side, 0x80 or 0) and king_danger_code of both kings
// for cur_ply; returns 0. A king that is not on the board gets code 0, measure 0 and no
// pressure.
int assess_king_danger(int side);

// 0..4: how much room the side's king on the square has to advance out of its camp (0 in its
// own camp; 4 open room ahead).
int king_advance_measure(int side, int king_square);

// The side's hand weighted for attack (3 bishop or rook, 2 silver or gold, 1 lance or knight)
// plus 3 for each of its rooks or dragons standing in the enemy camp.
int hand_attack_weight(int side);

// The side's pieces on the 5 x 5 box around the enemy king, leaving out bishops, rooks,
// horses and dragons, pawns, lances and knights on the attacker's side of the king's rank, and
// a pawn facing an enemy pawn two squares ahead. 0 without the enemy king.
int attackers_near_king(int side);

}  // namespace quendo
