// The search state the node-search, root-search and look-ahead tests start from and leave
// behind.
#pragma once

#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/tt.h"
#include "tsume/mate_result.h"

namespace quendo::test {

// Every search table allocated and cleared, and the node state as a fresh think has it: ply 0,
// no line, no killers, no best line, no pattern in progress, no time limit, the hooks back to
// their defaults. (The think's own state is the test's: a fresh think_state_t.)
inline void reset_search_state() {
    node_search_after_child_hook = nullptr;
    time_check_clock = think_ticks_elapsed;
    cur_ply = 0;
    refresh_cur_pointers();
    table_enable_flags = 3;
    score_inf = score_inf_for(0);
    node_search_tables(true);
    move_hash_table.clear();
    for (ply_hash_record& r : ply_hash_table) r = {};
    for (search_line_entry& e : search_line) e = {};
    for (search_line_entry& e : game_line_before_root) e = {};
    for (killer_slots_t& k : killer_moves) k = {};
    clear_pv_table();
    pattern_table_reset();
    think_time_limit = 0;
    threat_length = root_threat_mode = no_pass_move = tseme_active = 0;
    eval_noise_flag = 0;
}

// Frees the search tables and puts ply 0 and the time state back.
inline void free_search_state() {
    node_search_after_child_hook = nullptr;
    time_check_clock = think_ticks_elapsed;
    think_time_limit = 0;
    tt_free();
    node_hash_free();
    mate_result_free();
    cur_ply = 0;
    refresh_cur_pointers();
    score_inf = 0;
}

}  // namespace quendo::test
