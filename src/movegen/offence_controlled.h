// Hooks of the controlled-square generator (gen_controlled_square_moves itself is declared
// with the offence in movegen/offence.h).
#pragma once

namespace quendo {

// The sacrifice test the controlled-square moves ask (test_piece_sacrifice); tests put a fixed
// answer in its place to pin the exchange rules' other branches.
extern int (*controlled_sacrifice)(int side, int from, int to);

// 1 when the side's piece on `from` moving onto `to` is not expected to be lost there: the
// exchange test on `to` alone (nothing of the enemy takes it; a second supporter behind the
// mover; a taker worth at least the exchange; every enemy defender busy elsewhere).
int controlled_exchange_safe(int side, int from, int to);

}  // namespace quendo
