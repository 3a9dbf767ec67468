// The attack-square generator: which moves and drops of a side would put a new attack on a
// square, and roughly what each costs in material. Generators, threat answers and the
// material tests ask it for the moves that attack an enemy piece or the square in front of a
// king, or that defend an own piece, then read the list and add what they want to the ply's
// candidate list with their own priorities.
//
// It reads the board, piece list, hand tallies, pin lists and both attack maps of cur_ply,
// which the caller must have built. It changes single board bytes while it works and restores
// each before going on.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quendo {

// from (a board square, or the hand slot of a drop), to (+0x80 promotes), score (at least 1),
// and a fourth byte the generator never writes (the mate solvers' check generator, which
// shares this storage, keeps its tag there). Plain bytes without initialisers: a local copy
// of a list's filled part then costs only those entries, not the whole array zeroed first;
// the lists themselves are read only below their count.
struct attack_move_entry {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t score;
    std::uint8_t spare;
};
inline constexpr int attack_move_capacity = 127;
struct attack_move_list_t {
    std::uint8_t count = 0;
    attack_move_entry entry[attack_move_capacity];
};
// Refilled by every call of gen_attack_moves (and of the mate solvers' check generator).
extern attack_move_list_t attack_move_list;

// The filled part of attack_move_list, for a loop that calls helpers which refill the list:
// only the entries below the count are copied, the storage past them is left as it is.
struct attack_move_snapshot {
    int count = attack_move_list.count;
    attack_move_entry entry[attack_move_capacity];
    attack_move_snapshot() { std::copy_n(attack_move_list.entry, count, entry); }
};

// Raised each time the drop step refuses a pawn drop because it would be pawn-drop mate.
// Never reset here: the mate solvers reset it and compare it before and after generating.
extern int pawn_drop_mate_refusals;

// Fills the list with the side's moves and drops that attack the square; returns the count.
// Mode 3: board moves and drops; 4: also lance line openings; 5: only rook line openings;
// any other mode (0, 1, 2): everything. A square past the board or holding a wall gives 0.
int gen_attack_moves(int square, int side, int mode);
// Orders the list by score, highest first: each later entry with a strictly higher score is
// exchanged with the entry at the position; equal scores are never exchanged.
void sort_attack_moves();
// 0 when added, 1 when the list already holds 127 entries. A score below 1 is stored as 1.
int attack_move_append(int from, int to, int score);

}  // namespace quendo
