// The defender's captures of a checking piece, shared by the mate searches and the evasion
// generator of the rules.
#pragma once

namespace quendo {

// Appends to the list of cur_ply, without the adders' merge and legality checks, every
// capture of the checker on `checker_square` by a piece of the defender (side code) other
// than the king that attacks it and is not pinned to its king: where promotion is optional
// both forms (promoting with 51 + v first, then plain with 50 + v), where it is forced the
// promoting one (51 + v), otherwise the plain one (50 + v); v is the value of the checker.
// The king's own captures are king moves, generated elsewhere. Needs the pin lists of cur_ply
// current. Nothing is added once the list is full.
void movlist_add_captures_of(int king_square, int defender, int checker_square);

}  // namespace quendo
