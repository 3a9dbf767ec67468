// The mate-result table: mates found by any mate search during a game, kept with the mating
// move and the attacker's hand so that later searches of the same game play them at once.
// It holds only mates; failures are never stored. The *_at functions work on an explicit
// key and hand; mate_result_ops.h reads them from the current ply.
#pragma once

#include <cstdint>

#include "search/table_slot.h"
#include "tsume/table_key.h"

namespace quendo {

struct mate_result_entry {
    std::uint32_t key;
    hand_word hand;       // the attacker's hand
    std::int16_t result;  // mate length in plies; 0 free
    std::uint16_t ply;    // cur_ply when stored
    std::uint8_t from;    // origin square, or 1..7 the dropped kind
    std::uint8_t to;      // destination (+0x80 promote)
    std::uint8_t pad[2];
};
static_assert(sizeof(mate_result_entry) == 16);

constexpr std::uint32_t mate_result_entries = 0x20000;

extern mate_result_entry* mate_result;
extern std::uint8_t mate_result_enabled;
extern std::uint8_t mate_result_on;
extern std::uint8_t mate_result_store_on;

void mate_result_alloc();
void mate_result_free();
void mate_result_clear();
int mate_result_used();
int mate_result_free_percent();

inline std::uint32_t mate_result_slot_of(const table_key& key, bool attacker_sente) {
    return ((key.index & ~1u) | (attacker_sente ? 0u : 1u)) & (mate_result_entries - 1);
}
// Asks the processor to start loading the home slot of the key for the attacker, so the miss
// overlaps the work before the probe. Reads and changes nothing.
inline void mate_result_prefetch(const table_key& key, bool attacker_sente) {
    if (!mate_result) return;
    prefetch_line(&mate_result[mate_result_slot_of(key, attacker_sente)]);
}
void mate_result_store_at(const table_key& key, bool attacker_sente, hand_word hand, int length,
                          int from, int to, int ply);
const mate_result_entry* mate_result_probe_at(const table_key& key, bool attacker_sente,
                                              hand_word hand);
// The related probe: a same-key mate answers when its move is a board move, or a drop of a
// kind the attacker holds (`hand` is the attacker's recounted hand); stored hands are not
// compared.
const mate_result_entry* mate_result_probe_related_at(const table_key& key, bool attacker_sente,
                                                      hand_word hand);

}  // namespace quendo
