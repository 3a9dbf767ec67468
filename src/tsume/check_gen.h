// The check generator: every check of the attacker against the defender's king, in three
// passes (drops, board moves, discovered checks), each with a first ordering priority, in
// the process-wide check list. It works from the attack map and pin lists of the current
// ply (the caller builds them) and never makes a move: a check is found by placing the
// piece code on the target and scanning its rays.
#pragma once

#include <cstdint>

#include "position/attack_primitives.h"

namespace quendo {

struct check_entry {
    std::uint8_t from;      // board square, or the mover's hand slot for a drop
    std::uint8_t to;        // target square, +0x80 promote
    std::uint8_t priority;  // 1..255
    std::uint8_t tag;       // 0 direct; a square: discovered by that slider; +0x80 double
};
constexpr int check_list_capacity = 127;
struct check_list_t {
    int count = 0;
    check_entry entries[check_list_capacity];
};
extern check_list_t check_list;

// Generator state, read by the ordering and the pattern bonuses.
struct oute_state_t {
    int king = 0;  // the defender's king square
    int king_file = 0;
    int king_rank = 0;
    int attacker = 0;  // side codes
    int defender = 0;
    int attacker_index = 0;  // 1 sente, 0 gote
    int defender_index = 0;
    bool mirror_prune = false;
};
extern oute_state_t oute_state;

// Lists the checks against the king on `king` by `attacker` (side code); mode 4 is the full
// mode (nothing pruned), 0 the ordinary one. Returns the count.
int oute_gen_raw(int king, int attacker, int mode);
// The squares piece_targets lists for the lance, bishop, rook, horse or dragon on `from`, in
// its order, keeping only those it could check the king on `king` from, moving there with or
// without promotion: the king's rank or file for a rook or dragon, its diagonals for a bishop
// or horse, its file for a lance, and for each the squares next to the king. Returns the
// count.
int checking_targets(int from, int king, sq_list& out);
int check_list_add(int from, int to, int priority);
int check_list_merge(int from, int to, int priority, int slider);
int check_move_value(int from, int to, int value);
// Whether an attacker's pawn dropped on `square`, the one in front of the king, would mate.
bool pawn_drop_mates(int square);
bool is_mirror_position(int king);

// Adds to the candidate list of cur_ply the side's checks that land on `target` (typically where
// the defender just interposed): direct checks through movlist_add_tagged with tag 0, and marks
// those that also uncover an own slider as double checks. Rebuilds the pin lists first.
void oute_to_square(int target, int side);
// Sets the tag of the listed move (from, to) to slider + 0x80; false when it is not listed.
bool movlist_mark_double(int from, int to, int slider);

}  // namespace quendo
