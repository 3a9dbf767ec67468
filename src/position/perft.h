// Move-path counting over the legal moves that check_move accepts: for depths 1..N the number
// of legal move sequences of that length from the position of cur_ply. A tool for checking
// the rules against known counts; with `verify` it also checks, at every node, that taking a
// move back leaves the parent ply, the hand tallies and the position key exactly as they were
// and that the incremental key equals a fresh compute_hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

struct perft_result {
    std::vector<std::uint64_t> counts;  // counts[d - 1]: sequences of length d
    std::string fault;                  // the first inconsistency found by verify, else empty
};

// side is the side to move at cur_ply. The depth is cut so that the walk stays on the stack.
perft_result perft(int depth, int side, bool verify);

}  // namespace quendo
