// The think's two searches over the root list of ply 0: the preliminary iterations (one root
// search per level below the target level, which order the list, cut it down and may settle the
// move early) and the final root search at the target level inside an aspiration window. Both
// call the node search for the position after each root move and keep per-move values beside
// ply 0's movlist, moved with the entries whenever the list is sorted or shortened.
#pragma once

#include <cstdint>

#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/pv_table.h"
#include "search/think_state.h"

namespace quendo {

// ---- The state beside the root list -------------------------------------------------------------

inline constexpr int root_list_capacity = movlist_capacity;
// Each root move's value at the last level searched.
extern int root_values[root_list_capacity];
// Per root move, the opponent's reply found against it at the previous level.
extern move_pair root_replies[root_list_capacity];
// Per root move, the priority the generators gave it. root_sort rewrites the list's priority
// bytes to 254 - position, so the final search's late-move stop reads this copy instead; it
// moves with the entries like the values.
extern std::uint8_t root_priorities[root_list_capacity];

// Records the list's priorities as the original ones and clears the replies; the preliminary
// iterations call it first, the final search when no iteration ran on this list.
void root_list_begin();
// Forgets the recorded priorities, so that the next root search records them afresh; each
// think calls it before it builds its list, since a list of the same length left by an
// earlier think would otherwise pass for this one.
void root_list_forget();
// Removes the list's entry at the index: the last entry (with its values, reply and priority)
// takes its place.
void root_list_remove(int index);

// The score the think expects (the preliminary iterations' result); the final search's window
// is centred on it.
extern int root_estimate;
// The final search's score of the move it returns.
extern int root_score;

// Set after level 1 when the first move's value exceeds the second's by at least 300.
struct clear_candidate_t {
    bool set = false;
    int from = 0;
    int to = 0;
    int value = 0;
};
extern clear_candidate_t clear_candidate;
// Set when a level removed its best move for allowing a mate, or when the expected line leads
// into a mate.
extern int root_unsettled;

// A ponder search's result handed over by the game flow for the root position: the move it
// chose, its score and the reply it expected. A root move equal to it takes the score without
// a search.
struct ponder_handover_t {
    bool valid = false;
    move_pair move;
    int score = 0;
    move_pair reply;
};
extern ponder_handover_t ponder_handover;

// ---- The preliminary iterations ----------------------------------------------------------------

// Levels 1 .. search_level - 1 over ply 0's list (search_level is the target on entry and is
// left at the target on return), within the think's state. seconds: the think's limit (0
// none). Returns the score.
int root_iteration(think_state_t& think, int side, int seconds);
// One root search at search_level: fills values (all -score_inf first) and returns the best
// value, or previous_score when the time ran out before any move finished (cur_move then holds
// the list's first move). Sets the think's time_up when its own time rule ends the level, and
// leaves its root-search flags clear.
int root_search(think_state_t& think, int side, int seconds, int* values, int previous_score);
// The bonus (or penalty) a root move gets when it is about to become the best.
int root_move_adjust(int side, int from, int to, int piece, int captured, int tag);
// Orders ply 0's list by values, highest first (the replies and original priorities move with
// the entries), then sets the priorities to 254 - position.
void root_sort(int* values);
// At level 1: removes every tag-6 move whose value is below the first value - 500 (stages 0
// and 1) or - 800 (stages 2 and 3), keeping the order.
void root_cut_level1(int* values);
// From level 4 on (and after the iterations with a time limit): cuts the list at the first move
// below the first value - 600 (stages 0 and 1) or - 1000 (stages 2 and 3); bound 0 when the first
// value is a win.
void root_cut_far_below(int* values);
// 3 when the root best line's own follow-up lets the opponent mate, 5 when the line after a
// recapture and one more own move does, 0 otherwise.
int expected_line_check(int side);
// The opponent's mate search (plies, budget) after the own move (from, to) made on ply 1: the
// mate's length with its first move in cur_move, 0 none. Ply 0's maps and hands are rebuilt.
int opponent_mates_after(int side, int from, int to, int plies, int budget_ms);
// The repetition count of the position after the root move (records of the game with the same
// position and hands, the opponent to move).
int root_move_repeats(int side, int from, int to);

// ---- The final root search
// -----------------------------------------------------------------------

// Mate lengths per root move: no mate known, a futile move, a move that lost outright.
inline constexpr int mate_length_none = 100;
inline constexpr int mate_length_futile = -1;
inline constexpr int mate_length_lost = 1;

inline constexpr int final_restart_fresh = 0;
inline constexpr int final_restart_fail_high = 1;
inline constexpr int final_restart_marked = 3;

// The final root search at search_level within (alpha, beta), leaving in the think's
// final_search_state what the think main reads besides the index and root_score. restart: 0
// fresh, 1 after a fail high (starts at final_search_state.fail_high_index), 3 fresh after the
// safety check marked a move. The second pass runs while the think's final_second_pass is set.
// mate_lengths and values hold one int per root move; depth is the final search's nominal depth
// (a known mate no longer than depth + 2 plies excludes a move). Returns the chosen index (-1
// for an empty list), with root_score set. (The think's final_root_search is the node search's
// flag that this search is running, hence the name.)
int run_final_root_search(think_state_t& think, int side, int seconds, int alpha, int beta,
                          int restart, int* mate_lengths, int depth, int* values);

}  // namespace quendo
