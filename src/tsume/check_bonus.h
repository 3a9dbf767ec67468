// Mating-pattern bonuses of the check ordering: a fixed set of shapes around the defending
// king raises the priority of listed checks that fit them (a supported gold-like piece
// stepping next to the king where only the king defends, a horse or dragon closing in, a
// gold, silver or lance dropped where the king cannot take it, a knight check, a few edge and
// corner shapes). A bonus never adds a move. The rules read the generator state, the full
// attack map of cur_ply, the hand tallies and king_escape_flags; each returns 1 when it gave
// a bonus that ends the pattern pass.
#pragma once

namespace quendo {

// 255 sets the listed check's priority to 255; any other amount is added, capped at 254.
void check_list_bonus(int from, int to, int amount);

// `escapes`: the defending king's free squares (count_king_escapes, 0..8).
int bonus_patterns(int attacker, int escapes);
int bonus_side_gold(int attacker);
int bonus_close_in();
int bonus_corner_gold(int attacker);

// The single rules, exposed for the tests. `square` is the square the rule looks at: next to
// the king, or where a knight would check from; `origin` is the knight's square, 0 for a drop.
int bonus_front_square(int attacker, int square, int escapes);
int bonus_back_square(int attacker, int square);
int bonus_dragon_horse_square(int attacker, int square);
int bonus_lance_front(int square);
int bonus_dragon_approach();
int bonus_knight_square(int square);
bool knight_support_ok(int origin, int square);

}  // namespace quendo
