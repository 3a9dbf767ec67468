// What the defender's nodes of every mate search read about the check they answer: the
// checking piece and the squares an interposition can go to.
#pragma once

namespace quendo {

// The checker of the attacker's last move at cur_ply, against the king on `king_square`: its
// square (0 when none is found) and whether the check is double. From the check byte of the line;
// counted on the board at the root of the search (tsume_root_ply, or `search_root` when a search
// starts elsewhere) and after a check whose byte does not say.
int checker_of_line(int king_square, int attacker, bool& double_check, int search_root = -1);

// The squares strictly between king and checker, nearest the king first; none for a knight
// or a checker next to the king.
int interposition_squares(int king_square, int checker_square, int (&out)[8]);

// Fills the list of cur_ply with the defender's first answers to a check, sorted: the king's
// moves and, against a single checker (`checker_square` not 0), the captures of the checker.
void king_moves_and_captures(int king_square, int defender, int checker_square, bool double_check);

}  // namespace quendo
