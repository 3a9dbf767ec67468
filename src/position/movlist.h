// The per-ply candidate move list that every generator and solver fills. A move proposed twice
// is merged and gets the sum of its priorities (capped at 254), so a move many generators like
// rises to the top. The adders reject board moves that would expose the own king; a final
// filter removes pawn-drop mates and pointless non-promotions before the exchange sort.
//
// The adders need the attack maps and pin lists of cur_ply current (attack_maps.h).
#pragma once

#include <cstdint>

#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

// from (a board square or a hand slot), to (+0x80 promotes), priority (0..254 from the
// adders, 255 from movlist_to_front), tag (0 from the plain adders), and two extra bytes of
// which only movlist_add_tagged2 writes the first.
struct movlist_entry {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t priority = 0;
    std::uint8_t tag = 0;
    std::uint8_t extra = 0;
    std::uint8_t extra2 = 0;
};
static_assert(sizeof(movlist_entry) == 6);

inline constexpr int movlist_capacity = 128;
struct movlist_t {
    std::uint8_t count = 0;
    movlist_entry entry[movlist_capacity];

    bool full() const { return count >= movlist_capacity; }
};
// One list per ply; callers empty a ply's list (count = 0) before filling it.
extern movlist_t movlist[ply_count];
// The list of cur_ply. Inline: the generators and the search read it in their inner loops.
inline movlist_t& cur_movlist() {
    return movlist[cur_ply];
}

// Every adder first refuses (result 0, nothing changed) a target off the board, a board move
// whose from holds no piece and a drop whose hand slot holds none.
//
// Adds the move: 0, or 1 when the list is full and the move is new. A board move that exposes
// the own king or a move onto a king is dropped (result 0).
int movlist_add(int from, int to, int priority);
// By the promotion status of the move: promoting with priority + 1 when promotion is possible
// (the only form when it is forced), the plain move otherwise.
int movlist_add_promo(int from, int to, int priority);
// As movlist_add, but a full list gives up its first weakest entry to a strictly stronger new
// move (result 1 either way); in normal play a pawn, bishop or rook move that could promote and
// does not is refused.
int movlist_add_replace(int from, int to, int priority);
int movlist_add_promo_replace(int from, int to, int priority);
// As movlist_add_replace; a merge overwrites the tag, a new or replacing entry gets it.
int movlist_add_tagged(int from, int to, int priority, int tag);
// As movlist_add_tagged, also writing the extra byte.
int movlist_add_tagged2(int from, int to, int priority, int tag, int extra);

// 1 when the board move of the piece would expose its own king: a king move onto a square the
// other side attacks in the full map, or a pinned piece leaving its pin line.
int move_exposes_king(int from, int to, int piece);

// Removes entry i; the last entry takes its slot.
void movlist_remove(int i);
// Moves entry i to slot 0 with priority 255; entries 0..i-1 move one slot back. Entry 0 stays
// as it is.
void movlist_to_front(int i);
// Moves entry i to the last slot; the entries after it move one slot forward.
void movlist_to_back(int i);
// In normal play or while the engine thinks: drops pawn-drop mates and non-promoting moves
// where promotion was optional and pointless; then movlist_sort.
void movlist_filter_sort();
// Orders the list by priority, highest first, by the exchange pattern below (the search takes
// moves in list order, so the order of equal priorities is part of the behaviour).
void movlist_sort();

}  // namespace quendo
