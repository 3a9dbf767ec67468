// Plan rules that work along one file: lance attacks on enemy pieces stacked on a file, pawn
// attacks on an enemy lance, drops that trap an enemy gold or rook in front of it, the support
// of an own pawn push, and the bishop drop in front of an enemy corner lance.
//
// Every rule reads the current ply (board, free and full attack maps, hand tallies) for the
// side of plan_context, which plan_setup_side filled, and adds through plan_add.
#pragma once

namespace quendo {

// Pawn drops on the files in front of the enemy king that aim at the square ahead of the pawn
// (reason 6), the king's file first, then the files toward file 9, then toward file 1. Mode 4
// always asks for the zone test of pawn_drop_near_king; any other mode asks for it once the
// plan list holds a plan.
void plan_pawn_drop_king_files(int mode);
// 1 when the pawn drop on drop_square (ahead_square the square ahead of it) passes the
// exchange, safety and zone tests and was added; zone_test non-zero asks for the zone test.
int pawn_drop_near_king(int drop_square, int ahead_square, int zone_test);
// 1 when the square is too weak a target for the drop (endgame only).
int pawn_drop_square_weak(int square);

// Lances on the files holding two or more enemy pieces in a row (reason 4); own pawns on the
// fourth rank get the lance drop behind enemy pieces (reason 199).
void plan_lance_file_chain(int side);
void plan_lance_drop_sandwich(int square, int code, int enemy_pawns);
// Pawn attacks on enemy lances (reason 8), the pawn promotion past an enemy lance (184) and
// the own lance taking a pawn pinned in front of a bishop or knight (4).
void plan_attack_enemy_lance(int quick);
void plan_pawn_promote_edge(int lance, int front);
void plan_lance_file_pin(int lance);
// Drops in front of an enemy gold or rook that cannot leave its file (reasons 18 and 35), and
// the uncovering of an own lance behind one of its pieces (140).
void plan_attack_gold_rook();
void plan_drop_in_front(int square, int code);
void plan_drop_in_front_flight(int square, int flight, int code);
void plan_lance_line_attack(int square);

// Rook and lance drops, rook moves and new attackers that back an own pawn's push (reason 17).
void plan_support_pawn_push();
void plan_lance_drop_behind(int pawn, int front);
// The square of the first rook or dragon among the side's free attackers of the square, or 0.
int first_rook_attacker(int square);
// The bishop drop in front of an undefended enemy corner lance (reason 12).
void plan_bishop_drop_corner();
void bishop_drop_corner(int drop, int lance, int diagonal);

}  // namespace quendo
