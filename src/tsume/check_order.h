// The move generator of every attacker node of the mate searches: the raw check list turned
// into the current ply's candidate list, with the mating-pattern bonuses, the filters that
// drop checks that cannot work or only repeat earlier play, and the final order.
#pragma once

#include <cstdint>

namespace quendo {

// Per king step in the king-scan order (-10, -11, -1, 9, 10, 11, 1, -9 seen from gote; the
// step is added to a gote king's square and subtracted from a sente king's): 1 when that
// neighbour is on the board, not attacked by the attacker and empty or held by an attacker's
// piece. Seen from the king: 2 straight back, 6 straight forward, 0 and 4 sideways, 1 and 3
// the back diagonals, 5 and 7 the forward diagonals.
extern std::uint8_t king_escape_flags[8];

// Modes of oute_gen_ordered.
enum oute_order_mode : int {
    oute_all = 0,        // all checks, ordinary ordering
    oute_mate_in_1 = 1,  // checks that cannot mate at once get priority 0; drops capped at 49
    oute_three = 2,      // a king with eight free squares: every check gets priority 0
    oute_full = 4,       // the raw generator's full mode
};

// The checks of the attacker (side code) in the candidate list of cur_ply; -1 when there is
// none. Needs the full attack map and pin lists of cur_ply and a defender's king.
int oute_gen_ordered(int side, int list_mode);  // an oute_order_mode
// The escape count (0..8) of the defender's king, filling king_escape_flags.
int count_king_escapes(int defender);
// The attacker in check: its evasions that also check, tagged 3; -1 when none.
int oute_gen_in_check(int side);

// The rules library's evasions of the side in check (gen_evasions); the solvers keep the hand
// tallies current themselves, so the generator is told not to recount them.
int gen_evasions_keeping_tallies(int side);

// The filters, exposed for the tests.
bool is_escape_line_drop(int side, int from, int to);
bool is_promising_check(int side, int from, int to, int escapes, int tag);
bool is_back_and_forth_check(int from, int to);
bool is_retaken_drop_repeat(int from, int to);
bool is_hopeless_sacrifice(int side, int from, int to);

}  // namespace quendo
