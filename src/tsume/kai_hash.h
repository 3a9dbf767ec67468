// The solution table: while a solve runs it records the attacker moves that mate, with
// their distance, and the defender moves that were met, per position and hand, so that the
// solution line (the attacker's shortest mate against the longest resistance) can be
// extracted afterwards. Buckets of singly linked chains over a node pool allocated once per
// solve; nodes are never freed one by one, only marked deleted.
//
// The *_at functions work on an explicit key and hand; the position-level operations that
// read the current ply and fill the candidate list are in kai_hash_ops.h.
#pragma once

#include <cstdint>
#include <functional>

#include "tsume/table_key.h"

namespace quendo {

struct kai_node {
    std::uint32_t key;
    hand_word hand;      // the hand of the side named by the caller
    std::uint8_t from;   // square; 1..7 dropped kind (defences: 1 pawn, 8 any other);
                         // 9 marker; 0 mated marker; 255 deleted
    std::uint8_t to;     // destination (+0x80 promote)
    std::int16_t value;  // mate distance of an attack node
    std::uint32_t next;  // index + 1 of the next node of the chain, 0 at the end
};
static_assert(sizeof(kai_node) == 16);

constexpr std::uint8_t kai_mated_marker = 0;
constexpr std::uint8_t kai_any_drop = 8;
constexpr std::uint8_t kai_marker9 = 9;
constexpr std::uint8_t kai_deleted = 255;
constexpr int kai_bucket_count = 32768;

extern kai_node* kai_pool;
extern std::uint32_t* kai_buckets;
extern std::uint32_t kai_pool_size;
extern std::uint32_t kai_pool_used;
extern bool kai_pool_overflow;
extern table_key kai_key0;
// Node count asked for by the next allocation (the solution-memory setting).
extern std::uint32_t kai_requested_nodes;

// Clamps the solution-memory node count to a sane range before anything is allocated.
std::uint32_t clamp_kai_nodes(std::int64_t requested);

int kai_hash_alloc_for(const table_key& root);
void kai_hash_clear();
void kai_hash_free();
bool kai_hash_on();

std::uint32_t kai_bucket_of(const table_key& key, bool for_sente);

// Attacker move with its mate distance (a drop's from already turned into the kind).
// `excluding` is true while root moves are excluded (alternative-mate check).
int kai_hash_add_mate_at(const table_key& key, bool for_sente, hand_word hand, int from, int to,
                         int distance, bool excluding);
// Defender move (from already coded: square, 1 pawn drop, 8 other drop, 0 mated marker).
// `interposition` is false for the marker, king moves and captures.
int kai_hash_add_move_at(const table_key& key, bool for_sente, hand_word hand, int from, int to,
                         bool interposition);

// Best live attack node: shortest distance, at equal distance a promotion. `skip` (may be
// empty) leaves out excluded moves.
using kai_move_filter = std::function<bool(const kai_node&)>;
const kai_node* kai_hash_lookup_at(const table_key& key, bool for_sente, hand_word hand,
                                   const kai_move_filter& skip = {});
// First live node whose hand `hand` covers (the hint replay).
const kai_node* kai_hash_lookup_replayed_at(const table_key& key, bool for_sente, hand_word hand);

// Visits every node of the key's chain with that stored key, in chain order, deleted ones
// and markers included; the visitor returns false to stop.
void kai_hash_for_each_at(const table_key& key, bool for_sente,
                          const std::function<bool(kai_node&)>& visit);

bool kai_hash_has_drop_to_at(const table_key& key, bool for_sente, hand_word hand, int to);
bool kai_hash_has_move_at(const table_key& key, bool for_sente, hand_word hand, int from, int to);
bool kai_hash_has_marker9_to_at(const table_key& key, bool for_sente, hand_word hand, int to);
// Marks the first live node of that move, whose stored hand covers `hand`, deleted; 0, or
// -1 when none matched.
int kai_hash_delete_at(const table_key& key, bool for_sente, hand_word hand, int from, int to);

}  // namespace quendo
