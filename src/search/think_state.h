// The state of the searches of one think, in two objects.
//
// think_state_t holds what belongs to the think as a whole: the time-up flag, the root searches'
// flags (final search, its second pass, a re-search), what the final root search leaves for the
// think main, and the node statistics. The think main makes one per think and passes it by
// reference down its steps: the preliminary iterations, the root searches, the look-ahead, the
// node search and its time check. Nothing reaches it any other way, so no flag of one think can
// be left over for the next, and the driver and the tests make their own.
//
// search_node_state_t holds the node-level state the rules, generators and the evaluation read
// at every node: the side to move, the level with its width, the effective depth, the game
// stage, the pass suppression, the killers and the search line. Hundreds of rules read these by
// their own names (search_depth, game_stage, killer_moves, ...), which are references to the
// members of the one process-wide object search_node_state; passing them would mean a parameter
// through every rule and generator. The think (and a node search of the driver and the tests)
// assigns it anew when it starts, so no value is left over from the search before.
//
// One process-wide node state rather than one per thread: only one search runs at a time (the
// UI thread waits for or stops the pondering worker before it searches itself), and the views
// read the level and the stage of the last think.
#pragma once

#include <cstdint>

#include "position/position_stack.h"
#include "position/types.h"
#include "search/pv_table.h"

namespace quendo {

// ---- The search line -----------------------------------------------------------------------

// search_line[p] is the move made at ply p, leading to ply p + 1 (as tsume_line). Read it
// through the helpers of search/node_state.h, which say what a rule means, never by raw index.
struct search_line_entry {
    std::uint8_t from = 0;
    std::uint8_t to = 0;  // + 0x80 promotes
    std::uint8_t piece = 0;
    std::uint8_t captured = 0;
    std::uint8_t tag = 0;  // the movlist tag (2 for a move of the shallow mate search)
    std::uint8_t cls = 0;  // class byte of the child
    std::uint8_t extra = 0;
    std::uint8_t spare = 0;
};
static_assert(sizeof(search_line_entry) == 8);

// ---- Killers -------------------------------------------------------------------------------

// The node search's killer moves per ply: slot 0 the first killer (from 0 when empty), slot 1
// the second; slot 2 is kept for the search and not read by the selection.
struct killer_slots_t {
    move_pair slot[3];
};

// ---- Node statistics -----------------------------------------------------------------------

// How nodes ended, counted per kind for the driver and the tests, and the table stores the node
// search made (the evaluation's own node-hash stores are not counted).
enum node_exit : int {
    node_exit_mate_table,        // the mate-result table held a mate
    node_exit_repetition,        // repetition with identical hands (or perpetual check)
    node_exit_history_cycle,     // an exchange cycle of the search line
    node_exit_learning,          // learning table (exact or superior hand)
    node_exit_book_hash,         // book-hash hit
    node_exit_repetition_hands,  // repetition with different hands
    node_exit_node_hash_pass,    // pass cut-off from the node hash
    node_exit_ply_limit,         // no room left on the stack
    node_exit_two_passes,        // two passes in a row
    node_exit_tt,                // transposition-table value
    node_exit_tt_pass,           // pass cut-off from the opponent's table entry
    node_exit_leaf_won,          // the leaf decision found a mating shape
    node_exit_mate_search,       // the leaf's mate-in-one search
    node_exit_leaf_static,       // a quiet leaf: the static value
    node_exit_no_move,           // the selection found the side lost
    node_exit_selection_mate,    // the selection placed a mate
    node_exit_empty_list,        // no candidate: the static value
    node_exit_time_up,           // the think's time ran out
    node_exit_searched,          // candidates searched
    node_exit_count
};

struct node_search_stats_t {
    std::uint64_t exits[node_exit_count] = {};
    std::uint64_t node_hash_stores = 0;
    std::uint64_t tt_stores = 0;
    int max_ply = 0;  // the deepest ply a node was searched at
};

// ---- The final root search's record ----------------------------------------------------------

// What the final search leaves for the think main besides the index and root_score.
struct final_search_state_t {
    // The move was chosen without a search (single move, all moves mated, time up).
    bool chosen_without_search = false;
    // No re-search is needed (the last move reached beta, or the time ran out).
    bool no_research = false;
    // The index a fail high happened at (the restart point), -1 none.
    int fail_high_index = -1;
    // The first pass's record for the second pass.
    int first_best_index = -1;
    int first_score = 0;
    int first_settled_end = 0;
    // The first pass's best line (row 0 of the best-line table when the best was recorded):
    // the second pass starts from it, so that a first-pass best that stays the answer keeps
    // the reply its search found.
    pv_move first_line[pv_backup_entries] = {};
};

// ---- The think's state ----------------------------------------------------------------------

// Made anew for each think (and each node search of the driver and the tests); every value
// starts clear.
struct think_state_t {
    // Set once the think's time is up (time_check, the root searches).
    int time_up = 0;
    // Set by the root searches: the final root search is running, its second pass is running,
    // the current root move is being searched again with a wider window.
    int final_root_search = 0;
    int final_second_pass = 0;
    int re_search = 0;
    final_search_state_t final_search_state;
    node_search_stats_t node_search_stats;
};

// ---- The node state ----------------------------------------------------------------------------

struct search_node_state_t {
    search_node_state_t() = default;
    // The state a search starts from: the root side, the game stage of the position and the
    // level with its width; depth 0, no killers and an empty search line.
    search_node_state_t(int side, int stage, int level, int width);

    // The side code of the side to move at the current node; toggled around every child search.
    int node_side = 0;
    // The level of the running iteration (0..7) and the width of the selective search at it
    // (level_width_table at search_level, set whenever the level changes).
    int search_level = 0;
    int search_width = 0;
    // The effective depth of the current node: 0 at the game position, growing along the search
    // path (forcing moves add less).
    int search_depth = 0;
    // Game stage 0 (opening) .. 3 (endgame) of the think's position.
    std::uint8_t game_stage = 0;
    // 1 suppresses the pass move at the node; the node search clears it before each selection.
    int no_pass_move = 0;
    killer_slots_t killer_moves[ply_count];
    search_line_entry search_line[ply_count];
};

extern search_node_state_t search_node_state;

// The names the engine reads the node state by.
inline constexpr int& node_side = search_node_state.node_side;
inline constexpr int& search_level = search_node_state.search_level;
inline constexpr int& search_width = search_node_state.search_width;
inline constexpr int& search_depth = search_node_state.search_depth;
inline constexpr std::uint8_t& game_stage = search_node_state.game_stage;
inline constexpr int& no_pass_move = search_node_state.no_pass_move;
inline constexpr killer_slots_t (&killer_moves)[ply_count] = search_node_state.killer_moves;
inline constexpr search_line_entry (&search_line)[ply_count] = search_node_state.search_line;

}  // namespace quendo
