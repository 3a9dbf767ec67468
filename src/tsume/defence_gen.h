// The defender's generators of the mate searches and the material test that rules out a
// mate before any search. They work on the current ply and append to a plain move list
// without the candidate list's legality filter: king targets are tested with the king
// lifted off its square and pinned pieces are left out beforehand.
#pragma once

#include <cstdint>

namespace quendo {

struct tsume_move {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t priority;
    std::uint8_t tag;
};
struct tsume_move_list {
    int n = 0;
    tsume_move m[128];
    void add(int from, int to, int priority) {
        if (n < 128)
            m[n++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                      static_cast<std::uint8_t>(priority < 0     ? 0
                                                : priority > 254 ? 254
                                                                 : priority),
                      0};
    }
};

// Adds the king's escapes from K (defender side code D; c the checker's square, unused by
// the rule itself) in the fixed order of the king's side, priority 40 + value of what
// stands on the target.
void tsume_king_escapes(int K, int D, int c, tsume_move_list& out);
// Clears the list and adds the side's moves onto S (every attacker of S but the piece on
// x), priority 5, promoting forms first where allowed; pinned pieces only along their line.
int tsume_takers_of(int S, int side, int x, tsume_move_list& out);
// 0 when a mate may be possible, else a code 1..5 saying why the material cannot mate.
int tsume_cannot_mate(int attacker);

}  // namespace quendo
