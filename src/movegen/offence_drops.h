// The offence drops' own tables and shape tests (gen_offence_drops itself is declared with
// the offence in movegen/offence.h). Each test reads cur_ply as the caller built it and
// answers 1 to refuse the drop.
#pragma once

#include <cstdint>

namespace quendo {

// By search_level: the deepest search_depth at which the drops ask the sacrifice test.
extern const std::uint8_t sacrifice_depth_limit[8];

// The sacrifice test the drops ask (test_piece_sacrifice); tests put a fixed answer in its
// place to pin the classification's other branches.
extern int (*offence_drops_sacrifice)(int side, int from, int to);

// A silver or gold dropped behind an unpromoted enemy lance that the side attacks and the
// enemy does not defend (the lance is simply taken instead).
int silver_gold_drop_behind_lance(int side, int square, int kind);
// A rook dropped where the enemy can shut it in: the square ahead covered by the enemy only,
// the way back and both sides blocked, and the enemy holding a gold or silver to do it.
int rook_drop_trapped(int side, int square);
// A bishop dropped on the side's own second rank between its own pieces, facing an enemy
// gold-like piece far from the own king.
int bishop_drop_on_own_second_rank(int side, int square);
// A silver, gold or bishop dropped into the enemy's corner castle (king on 22 or 82, and
// gote's rank-reflected forms) where the castle's gold or its numbers refute it.
int castle_drop_refuted(int side, int kind, int square);

}  // namespace quendo
