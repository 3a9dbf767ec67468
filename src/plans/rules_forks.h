// Fork plans: a board move (plan_fork_move, reason 11) or a drop (plan_fork_drop, reason 3)
// that puts a piece of the examined side where it attacks two enemy pieces, or a piece and a
// promotion square, that cannot both be saved. Both read plan_context (the examined side) and
// the free attack map of cur_ply as the caller built it.
#pragma once

namespace quendo {

// What the fork of the side's piece on `from` (a board square, or the hand slot of a drop)
// moved to `to` (+0x80 promotes) wins: the value of its second-best target once the exchange
// on each target is counted, 0 when there is no fork. The piece stands on `to` while the
// targets are rated; the square's byte is put back before the call returns and nothing else
// changes. A positive answer writes plan_context.fork_first_sq / fork_second_sq.
int fork_value(int from, int to);

// A quick bound on fork_value(from, to), which the two rules ask before each try: false
// only when the try cannot have two targets fork_value would rate, so that fork_value is
// certainly 0. It looks at tries that do not promote with a piece that only steps (no lance,
// bishop, rook, horse or dragon): fewer than two enemy pieces, or promotion squares for a piece
// that may still promote there, among the squares it could reach. True for every other try.
// Reads cur_board, game_stage and plan_context like fork_value.
bool fork_may_rate_two(int from, int to);

// A bound the fork drop asks of a bishop or rook drop in place of fork_may_rate_two: false
// only when fork_value(slot, to) is certainly below `minimum` (at least 1), because
// fewer than two of its targets can be worth that much. `slot` is the side's hand slot of a
// bishop or rook, `to` an empty board square. Its threat tests may write threat_square; the
// board is put back.
bool fork_drop_may_reach(int slot, int to, int minimum);

// The two rules of the detector: every square the side attacks (board moves) or may drop on
// (knight to rook in hand), each fork worth its minimum added with the two target squares as
// its extra bytes. quick raises the minimum.
void plan_fork_move(int quick);
void plan_fork_drop(int quick);

}  // namespace quendo
