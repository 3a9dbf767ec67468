// Plan rules that go for the pieces guarding the enemy king: the gold or silver beside it, a
// piece whose only defender is the king, and the defenders of a king that has almost no room
// left.
//
// Own is the side of plan_context, enemy the other. The rules read the board, piece list, free
// attack map and hand tallies of cur_ply as the caller built them and add their plans through
// plan_add; only plan_attack_king_only_guard refills attack_move_list. Every rule returns at
// once when the enemy king is not on the board.
#pragma once

namespace quendo {

// Depth-gated (search_depth at most rule_depth_limit() - 2). Enemy king on its back rank with
// a gold in front of it that both sides reach twice: that gold captured once for each enemy
// silver beside the king whose front square the side covers, so the same capture may come
// twice (reason 180).
void plan_backrank_gold_capture();
// Depth-gated. Enemy king on its second rank beside a silver or bishop guarded once: a silver
// (else bishop) drop behind that guard, on the king's back rank (reason 179).
void plan_rank2_silver_behind();
// Depth-gated. Enemy king on its second rank: the gold behind a guarding silver or bishop is
// captured (reason 181).
void plan_rank2_gold_capture();
// An enemy silver, gold, bishop or rook that only its king defends, where the king has no
// free square left from which it still would: the side's checks from gen_attack_moves, scored
// by the guarded piece's value (reason 51, extra square the king).
void plan_attack_king_only_guard();
// Enemy king on its back rank, files 3 to 7: a gold (drop, or with one gold in hand the moves
// of the side's attackers) onto the square diagonally two files aside and one rank up. The two
// colours differ: sente needs any own piece on the other diagonal square, gote a gold, king or
// promoted piece on either one (reason 50).
void plan_gold_drop_king_diagonal();
// Both kings on one file with one piece of each side between them: the side's piece steps off
// the file onto a square it holds (reason 37).
void plan_kings_same_file();
// From game stage 1 on, near the root, when the enemy king has at most one flight square (two
// at plies up to 2): captures of enemy silvers, golds, bishops and rooks, rooks first, at most
// two (reason 34).
void plan_capture_near_mate();

}  // namespace quendo
