// The node move selection: select_node_moves fills cur_ply's movlist with the short, ordered
// list of candidates the selective search tries at a node. It decides in a fixed order whether
// the node escapes a check, plays a mate, answers a mate threat or is an ordinary node; an
// ordinary node runs the capture, plan, offence, defence and positional generators under
// conditions on depth, level and stage, cuts the sorted list to a length that shrinks with
// depth, may add the pass move and applies the killer bonuses.
//
// The node globals of node_state.h (side_is_sente, opp_index, the gains, exchange_rich,
// recapture_square, mutual_gain, threat_max) are written here at every call and read by the
// generators the call runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plans/plan_list.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_cache.h"
#include "search/node_state.h"

namespace quendo {

// ---- Entry points ---------------------------------------------------------------------------

// Node types of select_node_moves.
inline constexpr int node_type_normal = 0;
inline constexpr int node_type_lookahead = 1;  // node of the attack-line look-ahead
inline constexpr int node_type_hopeless = 2;   // static value far below alpha

// What select_node_moves answers besides a count.
inline constexpr int select_mate_found = 100;  // the list holds the single mating move
inline constexpr int select_no_evasion = -1;   // in check (or under a mate threat) with no move

// Fills cur_ply's movlist for the side (side code) and returns its count, 100 when it placed
// a single mate move (priority 100, tag 2), -1 when the side is in check and has no move left.
// The list is always sorted. A stop request throws search_stop; mate_result_store_on is put
// back on the way out.
int select_node_moves(int node_type, int side, node_cache_t& cache);

// Publishes side_is_sente and opp_index, clears the threat answers' per-node count, empties
// cur_ply's movlist and recounts both hands.
void node_begin(int side);

// ---- Level tables (by search_level 0..7) ----------------------------------------------------

// The shallow mate-search gates.
extern const std::uint8_t mate_depth_table[search_level_count];
// Depths at which the own plans are detected in full.
extern const std::uint8_t plan_full_depth_table[search_level_count];
// Depths at which the opponent's plans are detected in full; the pass move's threshold.
extern const std::uint8_t opp_plan_depth_table[search_level_count];
// The base length of node_list_cut.
extern const std::uint8_t cut_base_table[search_level_count];

// ---- Storage other steps fill ----------------------------------------------------------------

// killer_moves (the node search's killers per ply) is a field of the node state
// (search/think_state.h).

// Left by the root's brinkmate search: for each root move that threatens mate, the threat it
// leaves (the mating move the opponent must stop).
struct brinkmate_entry {
    move_pair root_move;
    move_pair threat_move;
};
inline constexpr int brinkmate_table_capacity = 128;
struct brinkmate_table_t {
    int count = 0;
    brinkmate_entry entry[brinkmate_table_capacity];
};
extern brinkmate_table_t brinkmate_table;

// The movlist tag of the move the engine chose at each record move number (kept by the think
// main; 0 where the engine did not choose the move).
inline constexpr int chosen_move_tag_capacity = 1024;
extern std::uint8_t chosen_move_tag[chosen_move_tag_capacity];
// The entry of the move number, 0 outside the table.
int chosen_move_tag_at(int move_number);

// ---- The list cuts ----------------------------------------------------------------------------

// The length the early cut leaves of a sorted list: the first position i at which the entry's
// priority / 4 falls below the node's share of gain, or the count when none does. The first
// four entries (seven at ply 0) always stay.
int early_cut_length(const movlist_t& list, int ply, int depth, int gain);
// The length node_list_cut leaves of a sorted list, for the node state given.
struct list_cut_node {
    int ply = 0;
    int depth = 0;
    int level = 0;
    int stage = 0;
    bool big_piece_in_hand = false;
};
int node_list_cut_length(const movlist_t& list, const list_cut_node& node);
// Both cuts applied to cur_ply's list with the current node state.
void early_cut();
void node_list_cut(int side);

// ---- The pass move ----------------------------------------------------------------------------

inline constexpr int pass_from = 1;
inline constexpr int pass_to = 0;
// Adds the pass move (1, 0, priority 0) when standing still is an option at this node; the
// count is the list's length right after the early cut. Returns 1 when it added it.
int add_pass_move(int node_type, int side, int count_after_early_cut);
// The exchange the line ends in at ply 4 or deeper: a quiet move (or a non-pawn taking a
// pawn), the capture there, a move elsewhere onto an empty square (or a pawn taken by a
// non-pawn), the capture there, and a fifth move (if any) that does not go there.
bool exchange_pattern();

// ---- Small helpers (each re-sorts the list when it changed it) --------------------------------

// Raises the entries equal to the ply's killers: the first to 255, the second by 200 (at most
// 254).
void apply_killer_bonuses(int side);
// Pawn drops onto squares the opponent holds get priority 2 (pattern steps excepted).
void demote_unsafe_pawn_drops(int side);
// Entries that go to the destination of the last move gain 20 (at most 255).
void bonus_recaptures();
// At depth 4 or less, after the opponent's pawn move: the side's free attackers of its
// destination, priority 1, when the side outnumbers the defence there.
void add_pawn_recaptures(int side);
// The kind K when three plies back a K was dropped on X, the next move took it with a K and
// the last move went to X again (then *square is X and *origin where the taker came from);
// else 0.
int drop_trade_kind(int* square, int* origin);
// Drops K on the taker's origin (priority 30) after drop_trade_kind's pattern.
void add_redrop_after_trade(int side);
// The edge-pawn reply at ply 1 (see the .cpp); 1 when it added the reply.
int edge_pawn_reply(int side);
// The side's move two plies back went to an empty square and the last move captured there.
bool last_move_was_captured();
// The side's square attacked by its last move recaptured on a big piece (bishop, rook, horse,
// dragon) trade: declared with the node state (recapture_big_trade_square).

// ---- Plans ------------------------------------------------------------------------------------

// The king-position plans: reason 80 and 81 tagged 3, the others by movlist_add_replace.
void add_king_plans(int side, node_cache_t& cache);
// The side's own plans by depth: detected in full, from the cache or by the quick detector.
void add_own_plans(int side, node_cache_t& cache);
// The answers to the opponent's plans, with the raise of best_gain.
void answer_opponent_plans(int side, node_cache_t& cache);
// The king-position plans of the node (filled by the node search's pre-pass, or here when the
// node cache says they are not detected yet).
extern plan_list_t king_plan_cache;
// A plan's move as the adders take it: a drop named by its kind (below 11) becomes the side's
// hand slot of that kind (0 when the hand holds none).
int plan_move_from(int side, int from);

// ---- Step trace -------------------------------------------------------------------------------

// When select_trace_on is set, select_node_moves empties select_trace at its start and notes
// every step it runs with the change of the list's count (a cut gives a negative change).
struct select_trace_entry {
    std::string step;
    int added;
};
extern bool select_trace_on;
extern std::vector<select_trace_entry> select_trace;

}  // namespace quendo
