// Parts of the material generators that their tests reach on their own.
#pragma once

namespace quendo {

// The squares the enemy piece on the square can move to, less those the side (side code)
// controls: a square the enemy defends twice or more counts as controlled only when the side's
// first attacker of it is not a bishop or rook (promoted or not).
int major_piece_mobility(int side, int square);
// Attacks on the enemy silvers and golds within two squares of the enemy king.
void gen_attack_king_guards(int side);

}  // namespace quendo
