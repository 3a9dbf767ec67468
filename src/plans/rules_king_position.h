// The king-position plans from the fourth group on: attacks on an enemy king in its corner or
// on its back ranks, a rook shut in on its file, traps for enemy bishops and rooks, and fork
// drops. plan_detect_king runs them as rows 4..11 of its order.
//
// Own is the side of king_plan_context (king_plan_setup), enemy the other. The rules read the
// board, piece list, free attack map and hand tallies of cur_ply as the caller built them and
// add their plans through plan_add. Every rule keyed on the enemy king returns at once when
// that king is not on the board.
#pragma once

namespace quendo {

// Enemy king on 92 or 12 (as sente sees it) with its knight and lance at home: a gold or
// promoted piece to the square in front of the knight beside an own bishop, or the bishop to
// the knight's side square beside an own gold (100, reason 80).
void plan_king_corner_gold_bishop();
// The same corner with its two pawns at home: a major piece to the square beside an own
// silver, or a silver beside an own horse (100, reason 81; 80 for the few squares named in the
// source file).
void plan_king_corner_silver_horse();
// An enemy rook or dragon whose free squares all lie on its own file: a pawn or lance drop
// behind it (reason 35), or a lance taking the piece there (reason 18).
void plan_king_confined_rook();
// Moves that trap an enemy bishop, rook, horse or dragon: the side's moves attacking it after
// which each of its escapes is covered or leaves little (reason 20, the piece's square as the
// extra square, the square of a direct threat met on an escape as the extra value).
void plan_king_trap_major();
// What the fork of the side's piece on `from` (a board square, or the hand slot of a drop)
// moved to `to` (+0x80 promotes) wins: its second-best target's value, 0 when the fork is not
// serious (no king or major piece among the targets) or wins no more than the promotion gain.
// A positive answer writes king_plan_context.fork_best_sq / fork_second_sq. The piece stands on
// `to` while its targets are listed; nothing else changes. type is 0 (the only form used).
int king_fork_value(int from, int to, int type);
// A quick bound on king_fork_value(from, to, 0), which the fork drops ask before each drop:
// false only when the piece, if it only steps (no lance, bishop, rook, horse or dragon) and
// does not promote, could reach no enemy king or major piece from `to`, or fewer than two
// squares king_fork_value would rate; king_fork_value is then certainly 0. True for every
// other try. Reads what king_fork_value reads.
bool king_fork_may_pay(int from, int to);
// Drops from knight to rook on every empty square the enemy leaves alone (or guards with its
// king alone) that fork worth more than the stage's threshold (reason 3, the best target as
// the extra square). With first_only it stops after its first plan.
void plan_king_fork_drops(int first_only);
// A silver drop beside an enemy king on 22 or 88 (gote: 88 or 28) whose lance or knight stands
// beyond it, backed by an own horse or dragon (40, reason 40).
void plan_king_silver_beside();
// An enemy king on its first or second rank: the piece the king alone guards beside it is
// taken (50, reason 33); the mid order's capture beside the enemy king, for this side.
void plan_king_side_capture_group();
// In the endgame, with the enemy king on its first rank: gold, silver and bishop drops two
// ranks in front of it or beside that square (30, reason 36).
void plan_king_backrank_drops();

}  // namespace quendo
