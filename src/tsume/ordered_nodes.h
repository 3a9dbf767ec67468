// What the ordered search's node files share: small move helpers, the count rules and the
// interposition tests that run the ordered nodes.
#pragma once

#include <cstdint>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "tsume/ordered_search.h"

namespace quendo::ordered {

constexpr int count_cap = 254;

inline int add_capped(int a, int b) {
    const int s = a + b;
    return s > count_cap ? count_cap : s;
}

inline void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// Makes the line entry of cur_ply one ply deeper, runs the node and comes back.
template <typename Node>
int try_line_move(Node node) {
    const tsume_line_entry e = tsume_line[cur_ply];
    push_move(e.from, e.to, e.piece, e.captured);
    const int r = node();
    pop_move(e.from, e.to, e.piece, e.captured);
    return r;
}

// A move made on the key and the hand tallies only (the board stays), to read the table
// entry of the position after it; the destructor takes it back.
class key_move {
  public:
    key_move(int from, int to);
    ~key_move();
    key_move(const key_move&) = delete;
    key_move& operator=(const key_move&) = delete;

  private:
    zobrist_words key_;
    std::uint8_t tallies_[2][16];
};

// Stop request and clocks, as in the short search; a node of depth 1 does not poll.
void poll_and_clocks(int depth);

// The interposition tests on the ordered table (the useless-interposition rule): 0 when the
// attacker mates by a move onto `square` as quickly as if the interposed piece had been taken.
int drops_may_help(int square, int defender, int attacker, int bound);
int interpose_may_help(int square, int defender, int attacker, int bound);
// The proven escape of the position with the drop-checker moved next to the far end of the
// line: 1 with that drop in cur_move when the defender can make it.
int hint_drop_defence(int defender, int depth, int checker, const int* squares, int count);

// Moves sorted in place by a count, ascending, with the two count arrays alongside; an
// entry of priority 0 is never moved forward.
void sort_by_count(int* key_counts, int* other_counts);

}  // namespace quendo::ordered
