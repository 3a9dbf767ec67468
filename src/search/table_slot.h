// The scheme the engine's position tables share (transposition table, node hash, learning
// table, book hash): an entry keeps the stored word of the position's key and the side to
// move's packed hand; the index word picks the home slot, with bit 0 of the slot telling the
// side (sente even, gote odd); a collision walks down two slots at a time, so the parity stays,
// and never wraps past slot 0 or 1.
#pragma once

#include <cstdint>

#include "position/types.h"
#include "position/zobrist.h"

namespace quendo {

// The home slot of a position for the side to move in a table of mask + 1 slots.
constexpr std::uint32_t table_home_slot(std::uint32_t index_word, int side, std::uint32_t mask) {
    return ((index_word & ~1u) | (side == sente ? 0u : 1u)) & mask;
}

// Visits the home slot and at most max_steps more, two apart, stopping after slot 0 or 1.
// Returns the slot at which visit said true, or -1 when the walk ended first.
template <typename Visit>
std::int64_t walk_table_slots(std::uint32_t home, int max_steps, Visit visit) {
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        if (visit(i)) return i;
        if (step == max_steps || i < 2) return -1;
        i -= 2;
    }
}

// Asks the processor to start loading the cache line that holds the address, so that a probe
// coming a little later does not wait for memory. It reads and changes nothing. GCC 12 drops some
// __builtin_prefetch calls once they are inlined (it takes them for code without effect), so
// on x86 the instruction is written out.
inline void prefetch_line(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// The slot where a walk over occupied slots ends.
inline std::uint32_t last_slot_of_walk(std::uint32_t home, int max_steps) {
    std::uint32_t i = home;
    for (int step = 0; step < max_steps && i >= 2; ++step) i -= 2;
    return i;
}

// The from byte a table keeps: a board square as it is, a drop as the kind of the piece in
// the hand slot of cur_ply (its low four bits).
int table_from_byte(int from);

// The root key of the game search: the key of ply 0, set when the transposition table or the
// node hash is set up.
extern zobrist_words search_root_key;
// Sets search_root_key from the board of ply 0, leaving cur_ply and zobrist_key as they were.
void set_search_root_key();
// Counts the calls of set_search_root_key: a key kept from before the last call may have been
// built from other key tables, even where the root key came out the same.
extern std::uint64_t search_root_stamp;

}  // namespace quendo
