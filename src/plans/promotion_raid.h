// Hook of the promotion push and raid generator (gen_promotion_push_and_raid itself is
// declared with the threat answers in plans/threat_answers.h).
#pragma once

namespace quendo {

// The sacrifice test the pushes and raids ask (test_piece_sacrifice); tests put a fixed answer
// in its place to pin the other rules.
extern int (*promotion_raid_sacrifice)(int side, int from, int to);

// At most this many raids are added per call.
inline constexpr int promotion_raid_cap = 5;

}  // namespace quendo
