// The short mate search (method 0): iterative deepening over odd depths, depth-first, over
// checks only. The attacker's node (OR) needs one check after which every defence loses; the
// defender's node (AND) tries king moves, captures of the checker and interpositions, with
// useless interpositions (無駄合) pruned. The mate hash carries results across iterations and
// transpositions; with a solution wanted every mate is also recorded in the solution table.
#pragma once

namespace quendo {

// Mate length in plies from the start ply, 0 no mate up to `max_depth`, -1 stop request, -6
// time limit, -8 proven that no mate exists. mode 1: the caller has built the root's attack
// map.
int tsume_short_search(int attacker, int mode, int max_depth, int time_limit_ms);

// The ply at which the defender is mated (> 0), 0 no mate within `depth` plies, -1 no mate at
// any depth; cur_move holds the mating move, or the escape that refuted the node. `mode` 2,
// kept on the plies below, tries each ply's hint first and lets the defender's node at depth
// 1 search its defences instead of only testing for an escape; the defender's node's last
// argument is unused.
int tsume_or_node(int attacker, int depth, int mode);
int tsume_and_node(int defender, int depth, int mode, int unused);

// Solver sides for nodes called from outside a solve: the attacker's own king square and the
// attacker's side index; the time limit off, or set with its start tick.
void tsume_set_sides(int own_king, int attacker_index);
void tsume_set_sides_timed(int own_king, int attacker_index, long long limit_ms,
                           long long start_tick);
void tsume_start_clock();

// While one lives, the attacker's nodes of a verification keep their failures that hold
// whatever the path (see short_search.cpp) and answer them again without a search. A
// verification re-solve opens one; each scope starts empty.
class verify_failure_scope {
  public:
    verify_failure_scope();
    ~verify_failure_scope();
    verify_failure_scope(const verify_failure_scope&) = delete;
    verify_failure_scope& operator=(const verify_failure_scope&) = delete;

  private:
    bool was_on_;
};
// Test hook: when false, a scope keeps nothing (every verification searches in full).
extern bool verify_failures_enabled;

// A search starting at a new root makes its root list anew (a verification re-solve calls it).
void tsume_forget_root_list();

// Root-check bookkeeping and the refuted-drop rule of the root (depths above 13).
void tsume_root_refuted_first();
// Raises the hint of cur_ply to priority 255 in the list and sorts it again.
void tsume_hint_first();
// Orders the attacker's checks of cur_ply at `depth`: a stored mate's move (first_from 0: none)
// to the front, else in a solve for any mate of depth 3 or more the related position's skip
// hint; then the hint of cur_ply first, and the next ply's hint cleared.
void tsume_order_checks(int attacker, int depth, int first_from, int first_to);

}  // namespace quendo
