// The plan list: the moves the plan rules propose for one side, each with a score and the
// code of the rule that proposed it, at most 12 and the strongest kept; the context of the side
// being examined; and king_zone_attack_level, the presence test many rules share.
//
// Everything reads the current ply (cur_board, the free and full attack maps, the pin lists,
// the hand tallies) as the caller built it; nothing here rebuilds them.
#pragma once

#include <cstdint>

#include "plans/plan_reasons.h"

namespace quendo {

// One plan. from: a board square or the mover's hand slot (a drop); to: + 0x80 promotes.
// The two extra bytes belong to the rule that wrote them (0 when it records none).
struct plan_entry {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t score = 0;
    std::uint8_t reason = 0;
    std::uint8_t extra_square = 0;
    std::uint8_t extra_value = 0;
};
static_assert(sizeof(plan_entry) == 6);

inline constexpr int plan_list_capacity = 12;
// Only the first count entries are valid; emptied by setting count to 0.
struct plan_list_t {
    std::uint8_t count = 0;
    plan_entry entry[plan_list_capacity];
};
// The working list of the detectors.
extern plan_list_t plan_list;
// The node move selection's copies of plan_list: [0] the side to move's own plans, [1] the
// opponent's plans (its threats).
extern plan_list_t plan_cache[2];

// The side being examined, written by plan_setup_side and read by the plan rules; its
// enemy_index and enemy_king_sq are also read by king_zone_attack_level, whichever side that
// is asked about (callers outside a detection get the context of the last one).
struct plan_context_t {
    int forward_step = -1;
    int backward_step = 1;
    std::uint8_t own_king_sq = 0;
    std::uint8_t enemy_king_sq = 0;
    std::uint8_t side_colour = 0x80;
    std::uint8_t side_index = 1;
    std::uint8_t enemy_colour = 0;
    std::uint8_t enemy_index = 0;
    // The best and the second target of the last fork fork_value rated above 0 (written
    // only then; the fork rules copy them into their plans).
    std::uint8_t fork_first_sq = 0;
    std::uint8_t fork_second_sq = 0;
    // The square in front of an enemy king on its back rank, written by the back-rank hub
    // before it runs its sub-rules (kept until the hub writes it again).
    std::uint8_t backrank_front_sq = 0;
};
extern plan_context_t plan_context;

// The examined-side fields of plan_context for the side (sente when not 0) on the board of
// cur_ply (the pointers must be current); the fork and back-rank squares stay empty.
plan_context_t plan_context_for(int side);
// Refreshes the board pointers, fills plan_context for the side (sente when not 0) and empties
// plan_list.
void plan_setup_side(int side);

// Adds a plan unless the filter rejects it: a negative score is stored as 0; a pawn, bishop or
// rook move that may but need not promote is left out (a rule that wants it passes to with
// 0x80); a move that must promote gets 0x80. In a full list the plan replaces the first entry
// holding the lowest score when its own score is strictly higher, else it is discarded. Only
// the low byte of each argument is stored. A from that holds no piece (board square or hand
// slot) and a to off the board add nothing.
void plan_add(int from, int to, int score, int reason, int extra_square, int extra_value);
// What plan_add did with a plan: kept it in a free slot, put it in place of the weakest,
// dropped it from a full list, or refused it (why: "stale", "rejected", "optional promotion").
enum class plan_add_outcome : std::uint8_t { added, replaced, discarded, refused };
using plan_add_trace_fn = void (*)(const plan_entry& plan, plan_add_outcome outcome,
                                   const char* why);
// Called by plan_add for every plan it is given, when set (the driver's --trace).
extern plan_add_trace_fn plan_add_trace;
const char* plan_add_outcome_name(plan_add_outcome outcome);
// 1 when the move is refused: a pinned piece leaving its pin line, or a king stepping onto a
// square the other side attacks in the full map. Drops are never refused.
int plan_move_rejected(int from, int to);
// Orders the list by score, highest first, by the exchange sort whose order among equal
// scores the search relies on.
void plan_sort();

// 0..3: the presence of the other colour's pieces on the 18 zone squares around the square,
// oriented by the side (0x80 or 0): 3 for a king of either colour or a silver or better, 2 a
// lance or knight, 1 a pawn, with the endgame exceptions of game stages 2 and 3.
int king_zone_attack_level(int side, int square);

}  // namespace quendo
