// The first three groups of the king-position plans: pawn drops that block an enemy rook or
// lance line by the own king, a pawn drop that shields the own bishop from an enemy rook, and
// gold and silver drops that guard the own king against an enemy rook or bishop close to it.
//
// They read king_plan_context (king_plan_setup) and the board, free attack map and hand
// tallies of cur_ply, and add their plans (score 50, reason 0) through plan_add. The king tables
// of groups 1 and 3 hold board squares for either side's king (each row has its mirror row),
// and the enemy pieces they name are those of the other side.
#pragma once

namespace quendo {

// Group 1: with a pawn in hand, a pawn drop between the own king's file and an enemy rook,
// dragon or lance on a watched square next to the king's castle.
void king_lines_by_own_king();
// Group 2: in the opening and middle game, with a pawn in hand, a pawn drop between the own
// bishop on 88 (or 77) and an enemy rook two squares in front of it.
void king_shield_bishop();
// Group 3: with a gold or silver in hand and at most two guards near the own king, gold and
// silver drops by the king against an undefended enemy rook or an enemy bishop on the
// squares of the king's table, then a gold drop in front of a king on its first rank with an
// enemy rook or dragon two ranks ahead.
void king_guard_drops();

}  // namespace quendo
