// What a side can win on the current ply: its captures and promotions with a gross gain (what
// the exchange on the square should win) and a net gain (less half of what the moving piece
// gives back by leaving its square), sorted by net gain; and the small square tests that the
// estimate and the generators share with it.
//
// Everything reads the board, piece list, hand tallies, free and full attack maps and pin
// lists of cur_ply, which the caller keeps current, with the node state of node_state.h.
#pragma once

#include <cstdint>

#include "position/attack_maps.h"
#include "search/node_state.h"

namespace quendo {

// Fills the list for the attacking side (0x80 or 0) on cur_ply; returns its count (at most
// 19, where the scan stops).
int capture_list_build(int side, capture_list_t& list);
// The same list always scanned afresh: capture_list_build answers a build whose inputs it has
// seen from the list it kept then (tests compare the two).
int capture_list_build_fresh(int side, capture_list_t& list);

// The moves the list weighs, before their gains: the attacker's free-map entries that can gain
// anything, by square in ascending order and in map order on a square, one per piece (a slider
// listed again behind a piece counts once). They are the captures of the defender's pieces (by
// the king only where the defender does not cover the square) and the steps onto empty squares
// where the piece may promote.
struct capture_candidate {
    std::uint8_t from, to;
};
// Every square can list at most attack_list_capacity attackers of a side.
inline constexpr int max_capture_candidates = 81 * attack_list_capacity;
// Fills out (room for max_capture_candidates) for the attacking side on cur_ply and sets the
// build context for it; returns the count.
int capture_candidates(int side, capture_candidate* out);

// What the side's move from -> to wins; content is the board byte of `to` (0 when empty).
// Reads the context of the last capture_list_build (or of capture_context_for).
int gross_gain(int from, int to, int content, int side);
// Sets the build context for the side without building a list (for single gross_gain calls).
void capture_context_for(int side);

// 1 when the piece of `from`, put on `to` (promoted when `to` carries 0x80 or it may promote
// there), attacks target from there; `from` keeps its piece during the test.
int move_attacks_square(int from, int to, int target);
// 1 when a king (of either side) or another piece of the other side than a pawn stands within
// two files and two ranks of the square.
int enemy_piece_near(int side, int square);

// Sets own_best_gain, opp_best_gain and exchange_rich from capture_list[0] (the side to move)
// and capture_list[1] (the opponent), and best_gain as the larger of the two.
void update_exchange_flag();

// The side to move's targets that hang: the squares of its capture_list[0] entries that the
// other side does not guard, or that hold a bishop, rook, horse or dragon the entry takes with
// a lesser piece. The node fills it; the move-value estimate reads it.
struct hanging_list_t {
    std::uint8_t count = 0;
    std::uint8_t square[capture_list_capacity] = {};
    bool contains(int target) const {
        for (int i = 0; i < count; ++i)
            if (square[i] == target) return true;
        return false;
    }
};
extern hanging_list_t hanging_targets;
void list_hanging_pieces(int side);

}  // namespace quendo
