// The transposition table of the game search: per position met, a value with its bound kind,
// the level and ply at which it was found, and the best move. It lives for a whole game (or a
// hint or analysis run), so entries found for one move serve the later moves; the age lets
// newer thinks replace older entries. Slots and walks as in search/table_slot.h.
#pragma once

#include <cstdint>

#include "position/zobrist.h"
#include "search/table_slot.h"

namespace quendo {

enum tt_bound : std::uint8_t {
    tt_empty = 0,
    tt_exact = 1,
    tt_lower = 2,
    tt_refuted = 4,  // a line refuted by the history pruning (value score_inf, level 10)
};

struct tt_entry {
    std::uint32_t key;  // the stored word of the position's key
    packed_hand hand;   // the side to move's hand
    std::int16_t value;
    std::int16_t age;    // 2 x cur_move_no, + 1 unless stored while pondering
    std::uint8_t level;  // search_level at the store
    std::uint8_t bound;  // tt_bound; 0 marks an empty entry
    std::uint16_t ply;   // cur_ply at the store
    std::uint8_t from;   // from square, or the kind of a dropped piece
    std::uint8_t to;     // + 0x80 promotes
    std::uint8_t extra;  // a byte the caller passes
    std::uint8_t spare;
};
static_assert(sizeof(tt_entry) == 20);

inline constexpr std::uint32_t tt_entry_count = 0x40000;
inline constexpr int tt_walk_steps = 16;

// The table (nullptr while absent).
extern tt_entry* tt;
// 1 while a pondering think runs: its stores get the even age of the move.
extern int ponder_thinking;

// Allocates and clears the table and sets the root key. A table already allocated is kept as
// it is (a hint inside a game shares the game's table); a failed allocation leaves it absent,
// and every operation below is then a no-op.
void tt_alloc();
void tt_free();
void tt_clear();
bool tt_allocated();

// Stores the current position (zobrist_key of cur_ply, the side's hand) with its value,
// bound, move and the move's tag (kept as the entry's extra byte; bit 0x40 lets a stored pawn
// drop count as a hash move). Nothing is stored when from and to are both 0.
void tt_store(int side, int value, int from, int to, int bound, int move_tag);
// The entry of the current position for the side when its hand is identical, or nullptr.
const tt_entry* tt_probe(int side);
// The entry whose key matches the related-position key (the probes check the hand).
const tt_entry* tt_probe_related(int side);

// The same over an explicit key and hand, for the above and for tests.
void tt_store_at(const zobrist_words& key, int side, const packed_hand& hand, int value, int from,
                 int to, int bound, int move_tag);
const tt_entry* tt_probe_at(const zobrist_words& key, int side, const packed_hand& hand);
const tt_entry* tt_probe_key_at(const zobrist_words& key, int side);

// Asks the processor to start loading the home slots of the key for both sides (the node reads
// the side's and then the opponent's entry), so the miss overlaps the work before the probe.
// Reads and changes nothing.
inline void tt_prefetch(const zobrist_words& key) {
    if (!tt) return;
    prefetch_line(&tt[table_home_slot(key.index, sente, tt_entry_count - 1)]);
    prefetch_line(&tt[table_home_slot(key.index, gote, tt_entry_count - 1)]);
}

}  // namespace quendo
