// The tests behind the check candidates, exposed for their own unit tests. Every square they
// name is written for sente attacking gote's king; for gote each rank r reads 10 - r with the
// file kept (22 is 28 for gote, 11 is 19), which is not the half turn of the board.
#pragma once

namespace quendo {

// 1 when a check onto the king's front square holds: early in the line, with a gold or silver
// in hand, the square and the one beyond it defended at most once, the side covering the latter.
int is_head_check_sound(int side, int king_square, int from, int to);
// Non-zero when the side lacks the pieces to follow up a board-move check into a defended
// square (hand pieces, pieces near the enemy king, active bishops and rooks).
int check_lacks_support(int side, int from, int to);
// The side's pieces and covered squares near the enemy king, counted up to limit.
int count_king_zone_attackers(int side, int limit);
// The side's bishops and rooks (promoted or not) in hand or free to act on the board.
int count_active_majors(int side);
// 1 when a drop check of the kind on the square has too little behind it.
int drop_check_lacks_support(int side, int kind, int to, int pressure);

// Castle shapes where a check is known to fail: 1 means refuted.
int edge_knight_check_refuted(int side, int from, int to);
int corner_gold_check_refuted(int side, int from, int to);
int edge_side_check_refuted(int side, int from, int to);
int edge_front_check_refuted(int side, int from, int to, int pressure);
int corner_king_check_refuted(int side, int from, int to, int king_square);
// A bishop or rook check beyond the enemy camp that an enemy pawn simply takes.
int slider_check_met_by_pawn(int side, int from, int to);

}  // namespace quendo
