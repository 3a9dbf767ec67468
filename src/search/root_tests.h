// The tactical questions the think asks at the root with the mate solvers: can the side mate,
// does the opponent threaten mate, which evasions or defences survive a mate search, is a
// brinkmate available, and the quick judgements that go with them (a futile check, a safe
// winning capture, whether the opponent's last move can have created a threat). All work on
// the game position at ply 0 and use ply 1 for a trial move.
#pragma once

#include "position/position_stack.h"
#include "search/think_state.h"

namespace quendo {

// Set by every run of evasion_mate_filter during a think; the think clears it at its start.
extern int evasion_filter_ran;

// The long mate search at the root with the engine's mate flag set (maps_built 1: the caller
// built ply 0's attack maps): > 0 the mate's length with its first move in cur_move, 0 none;
// a stop request throws search_stop. The budget is capped by the think's time left
// (root_budget_cap).
int mate_search_root(int side, int maps_built, int ply_limit, int budget_ms);
// 1 when the move gives check but the checking piece can simply be taken. Reads ply 0's board
// and the attack maps as the caller built them.
int is_futile_check(int side, int from, int to);
// Removes from ply 0's list the moves that lose to a mate; 1 when the list became the single
// longest-resisting move (every move loses and play-to-the-end is on, or the longest mate is at
// least 5 plies), else 0.
int evasion_mate_filter(int side, int plies, int quick_plies);
// The root list against an opponent's mate threat of threat_length plies; the threatened mating
// move is in cur_move (the opponent's mate search left it there).
void threat_defence_list(int side, int threat_length, int seconds);
// The checking moves the think main kept aside at its root mate search (added with priority
// 100 and tag 2).
struct saved_checks_t {
    static constexpr int capacity = 32;
    int count = 0;
    move_pair move[capacity];
};
// 0 nothing, 1 the root list is ready (attacking candidates), 2 a brinkmate (ply 0's best move).
// The list's look-ahead runs within the think's state.
int brinkmate_root(think_state_t& think, int side, int level_value, int danger, int seconds,
                   const saved_checks_t& saved);
// 1 when the opponent's last move can have created a mate threat.
int threat_possible(int side);
// 1 when the capture is safe enough to be played without the final search. Reads ply 0's board
// and attack maps.
int safe_capture_move(int side, int from, int to);

// The normal root list: the sum of both sides' static values for the selection
// (root_eval_sum), the node move selection at ply 0 with the node type given (the think passes
// 2 when a big-trade recapture is pending), then the saved checks with priority 100 and tag 2.
// Answers select_node_moves' result. root_normal_list adds the attack-line look-ahead for the
// opponent (seconds / 10, within the think's state) when seconds is 0 or above 10 and the side
// is not in check.
int root_select_list(int side, const saved_checks_t& saved, int node_type);
int root_normal_list(think_state_t& think, int side, const saved_checks_t& saved, int node_type,
                     int seconds);

// The mate-search plies the threat defence list hands to the evasion filter, and the depth of
// the brinkmate search at the root, by level, seconds per move (0 none), threat length and the
// opponent king's danger.
int threat_defence_plies(int level, int seconds, int threat_plies);
int brinkmate_root_plies(int level, int seconds, int danger);

// A sub-budget in milliseconds capped by what the think's deadline leaves to a step
// (think_time_left_ms, at least 1 ms; 0, "no limit", becomes that cap too); without a deadline
// the budget stays as it is.
int root_budget_cap(int budget_ms);

// Test hook: when set, replaces the opponent's mate searches that evasion_mate_filter runs
// after each trial move (the move is made on ply 1 as usual). Answers a mate length or 0.
using evasion_probe_fn = int (*)(int opp, int plies, int quick_plies, int budget_ms);
extern evasion_probe_fn evasion_probe_hook;

}  // namespace quendo
