// Small pieces shared by the attacker's and the defender's nodes of the proof-number search.
#pragma once

#include <algorithm>
#include <cstdint>

#include "position/position_stack.h"
#include "tsume/kai_hash.h"
#include "tsume/pn_hash.h"

namespace quendo::pn_detail {

// A move of a node with its numbers: pn 0 proven (mate ends at ply `mate`), pn_disproven
// with dn 0 disproven.
struct pn_child {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t tag = 0;
    std::uint8_t priority = 0;
    int pn = 1;
    int dn = 1;
    int mate = 0;
};

// Proof numbers of unsettled nodes stay below the disproof mark however large their sum.
inline int cap_pn(long long pn) {
    return static_cast<int>(std::min<long long>(pn, pn_disproven - 1));
}
inline int cap_dn(long long dn) {
    return static_cast<int>(std::min<long long>(dn, pn_infinite_dn));
}

inline void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// The attacker's stored mate from the solution table at cur_ply usable here: the move (from as
// a hand slot or square) and its distance; false when none. At the search's root excluded
// moves are passed over.
bool kai_mate_here(int attacker, int& from, int& to, int& distance);
// The root move is on the alternative-mate check's exclusion list.
bool excluded_at_root(int from, int to);
// A stop or a time-out leaves the search (as an exception to the search's frame).
void check_time();

}  // namespace quendo::pn_detail
