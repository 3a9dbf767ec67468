// Yes/no tests over fixed board shapes, shared by the generators and the search: each says
// whether a proposed move (or a square) fits a known pattern; the caller then skips or
// favours the move. Each reads the current ply only (refreshing cur_board) and changes
// nothing. Shapes are written from sente's side; gote's form uses the square 110 - s and the
// colours exchanged. A test that needs a king answers 0 when that king is not on the board.
#pragma once

namespace quendo {

// A lance moving to the third rank with the two squares ahead empty, the enemy king more
// than 2 steps away.
int lance_to_third_rank_open(int side, int from, int to);
// A drop between an enemy pawn in front and an own rook behind, with own pieces on both
// neighbours of the square on its rank, the side attacking the square and the square in front
// fewer than twice each and the enemy attacking the square in front (a knight or bishop drop
// only when the side also holds a pawn).
int drop_between_pawn_and_rook(int side, int from, int to);
// Walking the opponent's saved plans in order: a board-move (drop) plan onto the square is met
// before the first board-move (drop) plan scoring below 8.
int is_threatened_move_square(int square);
int is_threatened_drop_square(int square);
// An enemy gold or promoted minor piece on the square's edge-side neighbour (file 9 for file
// 8, file 1 for file 2, below for rank 8), both unattacked by the side, both kings more than 3
// steps from the square.
int edge_gold_attack_square(int side, int square);
// The rook's 24-34 capture beside the rook-side pawn, in its two safe settings.
int rook_side_pawn_capture_ok(int side, int from, int to);
// A move of the active fixed opening formation (fixed_opening_style 0 or 1); never without
// one.
int is_opening_formation_move(int side, int from, int to);
// A drop or move onto the edge square (file 1 or 9, own ranks 7-9) in front of which an enemy
// pawn stands, the side attacking the square fewer than twice (a drop: not at all).
int edge_square_faces_enemy_pawn(int side, int from, int to);
// An enemy lance directly in front of the square, the side holding a pawn with none on the
// file; beyond ply 2 always, at plies 0-2 only when the enemy attacks the square more often.
int can_block_lance_with_pawn(int side, int square);
// The corner-king shapes: a piece (not a pawn) on 22 against a king on 11 with its silver on
// 31, the side attacking none of 21, 22, 31, 32 (and the 91 corner alike).
int corner_king_silver_attack_square(int side, int square, int piece);
// A silver, gold, bishop or rook (promoted or not) on an unattacked 22 against a king on 12
// with its gold on 32 (and 82 / 92 / 72 alike).
int edge_king_gold_attack_square(int side, int square, int piece);

// Not at the root: the empty rank-1 square (gote: rank 9) whose next square toward the side is
// not excluded_square, not attacked by the side of attack-map index `index`, and whose file toward
// the side does not first meet the side's own rook.
int edge_rank_drop_ok(int excluded_square, int square, int side, int index);
// The corner's pawn-drop square (28 for 19, 88 for 99) is empty, unguarded by the side and
// attacked by the enemy, who holds a pawn and has none on that file.
int corner_pawn_drop_threat(int side, int corner);
// The square faces the enemy's unmoved edge lance on 11 or 91 (12, or 13 with 12 empty, no
// own pawn on 15 and 13 unattacked), the side attacking neither the lance nor 12.
int faces_enemy_edge_lance(int side, int square);
// Under a bishop exchange, a gold to an empty 79 with the own king on 88.
int gold_move_unwanted(int side, int from, int to);
// With empty hands, a knight to 77 or 97 that blocks the bishop's castle.
int knight_jump_unwanted(int side, int from, int to);
// With empty hands, the pawn push to 86 in front of the bishop on 88 with 87 unguarded.
int bishop_side_pawn_push_unsafe(int side, int from, int to);
// A pawn push onto an empty square the enemy attacks at least as often, into an enemy pawn:
// 86 under a bishop exchange or with empty hands, 15 and 95 with empty hands near the king.
int pawn_push_meets_enemy_pawn(int side, int from, int to);
// The corner and its neighbour are flanked by unattacked enemy pieces (99/98, 99/88, 19/18,
// 19/28 and gote's corners mirrored).
int corner_square_enemy_flanked(int side, int corner, int next);

// A silver step that spoils the castle by the hands: 79-68 or 79-78 with the bishop on 88
// and pawns on 77 (and 97 with pawn-only hands), 47-38 under a bishop exchange, a move to 39,
// the latter two while the own king's file is above 3.
int silver_move_unwanted(int side, int from, int to);
// A bishop move that closes the castle: 88-79 with a silver on 68 and 77 empty (empty hands);
// with pawn-only hands and the king on 87 or 98, to 97 before a pawn on 86, or to 88 from
// anywhere but 77 with 77 occupied and a pawn on 66.
int bishop_move_blocks_castle(int side, int from, int to);
// A rook move onto an empty square that spoils the castle by the hands: under a bishop
// exchange to 27, 38, 58 or file 1 in their shapes; with empty hands to 58, 98, 27, 48, 38 in
// their shapes, from 28 with a pawn on 25 to the back-rank files behind an own pawn, and to 37
// unless the side's castle plan keeps the rook there (plans 0, 5, 7, 8, 11, 13, 26, 27, or
// none). Never with other hands.
int rook_move_unwanted(int side, int from, int to);
// In game stages 0-1 with a Yagura castle plan: the push of the edge pawn on 97 (gote 13) is
// unsafe while an enemy silver or knight is near that edge (no own silver on 86, and not the
// enemy's knight-73 silver-62 shape); the attack-line look-ahead then does not add it.
int yagura_edge_pawn_push_unsafe(int side, int from);

// The back-rank entry square 71 (or 31) beside an enemy rook or gold on 82 (22), with the
// enemy's 53 pawn guarded and the edge square 93 (13) held by the enemy; the side's hand holds
// only pawns and at most one bishop.
int back_rank_entry_square(int side, int square);

}  // namespace quendo
